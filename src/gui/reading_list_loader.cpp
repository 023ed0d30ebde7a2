/*
 * Imports a list source on a worker thread and reports back on the main thread through Finish.
 * Load starts the thread with shared result and failure slots; Finish clears the busy state, then
 * hands over the list or null and shows the error.
 */
#include "gui/reading_list_loader.h"

#include "gui/quillmoor_application.h"
#include "lists/reading_list_import.h"
#include "util/error.h"

#include <QThread>

namespace {

// Several dropped files make one list, read in the order given; one that
// is refused refuses them all, so the memo never gets half of a drop.
TImportedList ImportSource(const TListSource& source, const QString& textOrigin)
{
    // The first list is taken as it is and later ones are appended; an exception from any import
    // leaves before a result is made.
    std::optional<TImportedList> all;
    const auto add = [&all](const TImportedList& list) {
        if (all)
            AppendImportedList(*all, list);
        else
            all = list;
    };
    for (const QString& file : source.files)
        add(ImportReadingListFile(file));
    if (!source.text.isEmpty())
        add(ImportReadingListText(source.text, textOrigin));
    return all.value_or(TImportedList());
}

} // namespace

TReadingListLoader::TReadingListLoader(QObject* parent) : QObject(parent) {}

TReadingListLoader::~TReadingListLoader()
{
    if (thread_ != nullptr) {
        // Waits for a running import so that the thread is not destroyed while it runs.
        thread_->wait();
        delete thread_;
    }
}

void TReadingListLoader::Load(const TListSource& source, const QString& textOrigin, TLoaded loaded)
{
    // A busy loader or an empty source is ignored and the callback is never called.
    if (IsBusy() || source.IsEmpty())
        return;
    loaded_ = std::move(loaded);
    result_ = std::make_shared<TImportedList>();
    failure_ = std::make_shared<std::exception_ptr>();
    // The lambda holds its own references to the slots, so they stay valid whatever the loader
    // does meanwhile.
    thread_ = QThread::create([source, textOrigin, result = result_, failure = failure_] {
        try {
            *result = ImportSource(source, textOrigin);
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    // The thread emits finished from itself; with this as context, Finish runs on the main thread.
    connect(thread_, &QThread::finished, this, &TReadingListLoader::Finish);
    thread_->start();
}

void TReadingListLoader::Finish()
{
    thread_->wait();
    thread_->deleteLater();
    // Cleared before the callback, so IsBusy is false and the callback may start another load.
    thread_ = nullptr;
    const TLoaded loaded = std::exchange(loaded_, nullptr);
    if (*failure_) {
        // The callback learns of the refusal before the error box appears.
        loaded(nullptr);
        try {
            std::rethrow_exception(*failure_);
        } catch (const QuillmoorError& error) {
            TQuillmoorApplication::ShowError(error);
        } catch (const std::exception& error) {
            TQuillmoorApplication::ShowException(QString::fromUtf8(error.what()));
        }
        return;
    }
    loaded(result_.get());
}
