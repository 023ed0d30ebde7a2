#pragma once

#include "libraries/error_reporter.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <mutex>

// An error reporter for tests: remembers every message and its kind, in
// order, from any thread. An optional hook runs on the reporting thread after recording, for
// tests that make the reporter take its time like a modal box does.
class RecordingReporter final : public TErrorReporter
{
public:
    void ReportError(const QString& message, TCatalogueFailureKind kind) override;

    QStringList messages() const;
    QList<TCatalogueFailureKind> kinds() const;
    int count() const;
    void SetOnReport(std::function<void(const QString&)> hook);

private:
    mutable std::mutex mutex_;
    QStringList messages_;
    QList<TCatalogueFailureKind> kinds_;
    std::function<void(const QString&)> onReport_;
};
