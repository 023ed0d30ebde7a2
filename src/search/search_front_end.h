#pragma once

#include <QString>

#include <functional>

// What the user chose when shown a catalogue failure.
struct TCatalogueErrorChoice
{
    // Stop the whole search, as "検索中止" does.
    bool cancelSearch = false;
    // Let this library's later failures of this search pass without a box;
    // they still count as failures.
    bool silenceLibrary = false;
};

// What the user chose when told that the bookseller's key is missing.
enum class TMissingKeyAnswer {
    // The search does not start.
    Stop,
    // From now on the keyless sources (openBD and NDL Search) fill the book
    // columns, and the search starts with them.
    SearchKeyless,
};

// What a search needs from the program around it: the window shows message
// boxes, the command line writes to standard error. Everything here is
// called on the main thread.
class TSearchFrontEnd
{
public:
    using ErrorAnswered = std::function<void(TCatalogueErrorChoice)>;

    virtual ~TSearchFrontEnd() = default;

    // The search cannot start without the bookseller's access key id.
    // Returns when the user has seen it, with what the user chose.
    virtual TMissingKeyAnswer ShowMissingKeyWarning(const QString& text) = 0;
    // A catalogue request failed. The worker that asked waits until
    // `answered` has been called with the user's choice: at once, or when the
    // user has closed the box. Only one failure is shown at a time.
    virtual void ShowCatalogueError(const QString& message, const QString& libraryName,
                                    ErrorAnswered answered) = 0;
    // A source that fails silently in the window (the bookseller gives up a
    // batch after its tries) failed; only the command line tells of it.
    virtual void ShowQuietFailure(const QString& sourceName, const QString& message)
    {
        Q_UNUSED(sourceName);
        Q_UNUSED(message);
    }
    // No request of the search has got to its host, from any source: one
    // message for all of them, in place of one per source, with the first
    // failure ("source: reason"). Answered as a catalogue failure is; a
    // front end without a word of its own shows it as one.
    virtual void ShowNetworkDown(const QString& firstFailure, ErrorAnswered answered)
    {
        ShowCatalogueError(NetworkDownText(firstFailure), QString(), std::move(answered));
    }
    // The same, when only sources that fail silently in the window failed.
    virtual void ShowQuietNetworkDown(const QString& firstFailure) { Q_UNUSED(firstFailure); }

    static inline const QString kNetworkDown = QStringLiteral("ネットワークに接続できません");
    // "ネットワークに接続できません (三鷹市立図書館: 接続できません (...))"
    static QString NetworkDownText(const QString& firstFailure)
    {
        return QStringLiteral("%1 (%2)").arg(kNetworkDown, firstFailure);
    }
    // The program is closing: a failure still shown goes away unanswered.
    virtual void DismissCatalogueError() {}
    // A word on how the search goes ("カーリルの上限のため 14:05 まで待機中"),
    // shown until the next one; an empty text takes it away.
    virtual void ShowSearchNotice(const QString& text) { Q_UNUSED(text); }
    // The lookup cache could not be used as it should (the search goes on
    // without it, or it was made anew): told once, and it stays told.
    virtual void ShowCacheProblem(const QString& text) { ShowSearchNotice(text); }
};
