#pragma once

#include "search/search_front_end.h"

#include <QStringList>

#include <functional>

// Records what a search would show the user.
class RecordingFrontEnd final : public TSearchFrontEnd
{
public:
    TMissingKeyAnswer ShowMissingKeyWarning(const QString& text) override
    {
        warnings.append(text);
        return missingKeyAnswer;
    }
    // Answers at once, with `choice`, as the command line does.
    void ShowCatalogueError(const QString& message, const QString& libraryName, ErrorAnswered answered) override
    {
        errors.append(message);
        libraries.append(libraryName);
        if (onError)
            onError(message);
        answered(choice);
    }
    void ShowSearchNotice(const QString& text) override { notices.append(text); }

    QStringList warnings;
    QStringList errors;
    QStringList libraries; // the source of each error: a library, the bookseller, カーリル
    QStringList notices;
    TCatalogueErrorChoice choice;
    TMissingKeyAnswer missingKeyAnswer = TMissingKeyAnswer::Stop;
    std::function<void(const QString&)> onError;
};
