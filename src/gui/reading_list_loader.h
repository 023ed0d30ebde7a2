#pragma once

#include "gui/list_source.h"
#include "lists/imported_list.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

// Reads a reading list off the main thread, so that a large file does not
// hold the window, and hands the result to the main thread. One list at a
// time. A list that is refused or cannot be read is shown as an error.
class TReadingListLoader final : public QObject
{
public:
    // The list read, or null when it was refused: the error is shown right
    // after.
    using TLoaded = std::function<void(const TImportedList*)>;

    explicit TReadingListLoader(QObject* parent = nullptr);
    ~TReadingListLoader() override;

    bool IsBusy() const { return thread_ != nullptr; }

    // `textOrigin` names the source's text in messages (「クリップボードの内容」).
    void Load(const TListSource& source, const QString& textOrigin, TLoaded loaded);

private:
    void Finish();

    QThread* thread_ = nullptr;
    TLoaded loaded_;
    // Written by the thread, read once it has finished.
    std::shared_ptr<TImportedList> result_;
    std::shared_ptr<std::exception_ptr> failure_;
};
