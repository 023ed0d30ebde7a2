/*
 * Keeps each reported error's message and kind under one mutex, so tests read copies from any
 * thread while others still report.
 */
#include "support/recording_reporter.h"

void RecordingReporter::ReportError(const QString& message, TCatalogueFailureKind kind)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(mutex_);
        messages_.append(message);
        kinds_.append(kind);
        // Copied here, run unlocked below: a slow hook blocks no reader, and one calling
        // messages() cannot deadlock.
        hook = onReport_;
    }
    if (hook)
        hook(message);
}

QStringList RecordingReporter::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

QList<TCatalogueFailureKind> RecordingReporter::kinds() const
{
    std::lock_guard lock(mutex_);
    return kinds_;
}

int RecordingReporter::count() const
{
    std::lock_guard lock(mutex_);
    return int(messages_.size());
}

void RecordingReporter::SetOnReport(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(mutex_);
    onReport_ = std::move(hook);
}
