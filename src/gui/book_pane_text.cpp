/*
 * Builds the words of the book pane for one row. BookPaneTextOf takes the title trimmed. It adds
 * each fact only when its value is not blank. It gives every library, in the order passed in, a
 * holding from HoldingOf. When editions are known, it adds one line per edition from EditionLine.
 * HoldingOf sets the state from the kind of the library's answer, and EditionLine gathers the
 * answers of every library whose ISBN-13 matches the edition's.
 */
#include "gui/book_pane_text.h"

#include "results/book_data.h"
#include "results/other_editions.h"

#include <algorithm>

namespace {

// A price the source gave as plain digits reads as yen; any other text is
// shown as the source wrote it.
QString PriceText(const QString& amount)
{
    const QString trimmed = amount.trimmed();
    // Only plain digits get the yen sign: "1980" becomes "1980円", while "1,980円（税込）" is returned
    // trimmed but otherwise as written. A blank amount stays empty, so addFact leaves the price
    // out.
    const bool digits = !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    return digits ? trimmed + QStringLiteral("円") : trimmed;
}

TBookPaneText::THolding HoldingOf(const QString& library, const TBookData& book)
{
    // A library the row has no answer from yet keeps 未回答, with no address, failure or buildings.
    TBookPaneText::THolding holding{library, QStringLiteral("未回答"), QString(), QString(), QString()};
    const std::optional<TLibraryAnswer> answer = book.LibraryResults.Find(library);
    if (!answer)
        return holding;
    switch (answer->Kind) {
    case TLibraryAnswer::TKind::Found:
        // An empty status from a library that holds the book reads as 所蔵あり; the address and the
        // buildings line are filled only in this case.
        holding.state = answer->Status.isEmpty() ? QStringLiteral("所蔵あり") : answer->Status;
        holding.url = answer->Url;
        holding.buildings = BranchesLine(answer->Branches);
        break;
    case TLibraryAnswer::TKind::NotHeld: holding.state = QStringLiteral("所蔵なし"); break;
    case TLibraryAnswer::TKind::Failed:
        // The failure marker becomes the state, and the message is kept apart so the pane can show
        // why.
        holding.state = TLibraryAnswer::kFailureMarker;
        holding.failure = answer->Message;
        break;
    }
    return holding;
}

QString EditionLine(const TBookData& edition, const TBookEditions& editions, const QStringList& libraryNames)
{
    QStringList answers;
    for (const QString& library : libraryNames) {
        const auto asked = editions.Answers.constFind(library);
        if (asked == editions.Answers.cend())
            continue;
        // A library's answers are searched by ISBN-13, so only the entries for this edition count.
        for (const TEditionAnswer& answer : *asked) {
            if (answer.Isbn13 != edition.Isbn)
                continue;
            // A failure tells nothing of the edition, but the reader learns
            // the library was not left out.
            const QString state =
                answer.Answer.IsFailure() ? TLibraryAnswer::kFailureMarker : HoldingStateOf(answer.Answer);
            answers.append(library + QStringLiteral(": ") + state);
        }
    }
    const QString label = EditionLabel(edition);
    // With no answering library the line is the label alone; otherwise it is "label — A: state、B:
    // state".
    return answers.isEmpty() ? label : label + QStringLiteral(" — ") + answers.join(QStringLiteral("、"));
}

} // namespace

TBookPaneText BookPaneTextOf(const TBookData& book, const QStringList& libraryNames, const TBookEditions* editions)
{
    TBookPaneText text;
    // The sources put the volume into the title already (「天地明察 下」).
    text.title = book.Title.trimmed();
    // The value is trimmed both for the test and for what is stored, so a value of spaces is never
    // shown.
    const auto addFact = [&](const QString& caption, const QString& value) {
        if (!value.trimmed().isEmpty())
            text.facts.append({caption, value.trimmed()});
    };
    addFact(QStringLiteral("著者"), book.Author);
    addFact(QStringLiteral("出版社"), book.Publisher);
    addFact(QStringLiteral("シリーズ"), book.Series);
    addFact(QStringLiteral("版"), book.Edition);
    addFact(QStringLiteral("ISBN"), book.Isbn);
    addFact(QStringLiteral("発売日"), book.PublicationDate);
    addFact(QStringLiteral("価格"), PriceText(book.Amount));
    for (const QString& library : libraryNames)
        text.holdings.append(HoldingOf(library, book));
    // With no editions passed in, the editions list stays empty and the pane shows no edition
    // lines.
    if (editions != nullptr) {
        for (const TBookData& edition : editions->Editions)
            text.editions.append(EditionLine(edition, *editions, libraryNames));
    }
    return text;
}
