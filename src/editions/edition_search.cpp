#include "editions/edition_search.h"

#include "bookdata/ndl_client.h"
#include "editions/work_key.h"
#include "util/error.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// A term of a CQL query: NDL refuses a term holding a bare and, or, not or
// prox, and a quote or backslash would end or bend it, so those go (the
// records are compared on our side anyway).
QString CqlTerm(const QString& text)
{
    static const QRegularExpression operators(QStringLiteral("\\b(and|or|not|prox)\\b|[\"\\\\]"),
                                              QRegularExpression::CaseInsensitiveOption);
    return QString(text).replace(operators, QStringLiteral(" ")).simplified();
}

bool SameWork(const TBookFacts& book, const TBookFacts& record)
{
    return WorkKey::ComparedTitle(book.Title, book.Volume) == WorkKey::ComparedTitle(record.Title, record.Volume)
           && WorkKey::ComparedVolume(book.Volume) == WorkKey::ComparedVolume(record.Volume)
           && WorkKey::ShareCreator(book.Author, record.Author);
}

} // namespace

QString EditionQuery(const TBookFacts& book)
{
    const QString title = CqlTerm(WorkKey::SearchTitle(book.Title, book.Volume));
    const QString creator = CqlTerm(WorkKey::SearchCreator(book.Author));
    if (title.isEmpty() || creator.isEmpty())
        return {};
    return QStringLiteral("title=\"%1\" AND creator=\"%2\" AND mediatype=\"books\" AND dpid=\"iss-ndl-opac\"")
        .arg(title, creator);
}

QString EditionSearchUrl(const QString& baseUrl, const TBookFacts& book)
{
    const QString query = EditionQuery(book);
    if (query.isEmpty())
        return {};
    return baseUrl
           + QStringLiteral("/api/sru?operation=searchRetrieve&version=1.2&recordSchema=dcndl"
                            "&recordPacking=xml&onlyBib=true&maximumRecords=%1&query=")
                 .arg(kEditionSearchRecords)
           + QString::fromLatin1(QUrl::toPercentEncoding(query));
}

namespace {

void NewestFirst(std::vector<TEdition>& editions)
{
    // Dates read YYYY, YYYY-MM or YYYY-MM-DD, so their text orders them; a
    // record without one goes last.
    std::stable_sort(editions.begin(), editions.end(), [](const TEdition& a, const TEdition& b) {
        return a.facts.PublicationDate > b.facts.PublicationDate;
    });
    if (editions.size() > std::size_t(kMaxOtherEditions))
        editions.resize(std::size_t(kMaxOtherEditions));
}

// The books the publisher names as related that NDL's search by title did
// not bring (a work with more records than one answer holds; a title
// written in katakana or full width where the search used hiragana), looked
// up by their ISBNs in one query and kept when NDL shows them to be the same
// work: a publisher's related books are also its other works.
void AddRelatedEditions(const TBookFacts& book, const QString& isbn13, const QString& baseUrl,
                        const TNdlFetch& fetch, std::vector<TEdition>& editions)
{
    QStringList unseen;
    for (const QString& related : book.RelatedIsbns) {
        const bool known = related == isbn13 || std::any_of(editions.begin(), editions.end(), [&](const TEdition& e) {
                               return e.isbn13 == related;
                           });
        if (!known && unseen.size() < kMaxRelatedLookedUp)
            unseen.append(related);
    }
    if (unseen.isEmpty())
        return;
    const TNdlBatchOutcome outcome = LookupNdlBatch(unseen.first(NdlBatchSize(baseUrl, unseen)), baseUrl, fetch);
    for (const QString& related : std::as_const(unseen)) {
        const auto found = outcome.found.constFind(related);
        if (found != outcome.found.cend() && SameWork(book, *found))
            editions.push_back({related, *found});
    }
}

} // namespace

std::vector<TEdition> OtherEditions(const TBookFacts& book, const QString& isbn13,
                                    const std::vector<TNdlSruRecord>& records)
{
    std::vector<TEdition> editions;
    QSet<QString> seen{isbn13};
    for (const TNdlSruRecord& record : records) {
        // A record of the book itself, under either of its ISBNs.
        if (record.isbn13s.contains(isbn13) || record.isbn13s.isEmpty() || !SameWork(book, record.facts))
            continue;
        const QString& own = record.isbn13s.front();
        if (seen.contains(own))
            continue;
        seen.insert(own);
        editions.push_back({own, record.facts});
    }
    NewestFirst(editions);
    return editions;
}

TEditionOutcome FindOtherEditions(const TBookFacts& book, const QString& isbn13, const QString& baseUrl,
                                  const TNdlFetch& fetch)
{
    TEditionOutcome outcome;
    const QString url = EditionSearchUrl(baseUrl, book);
    if (url.isEmpty())
        return outcome;
    TNdlSruAnswer answer;
    try {
        answer = ParseNdlSruAnswer(fetch(url));
    } catch (const XmlError& error) {
        outcome.refused = true;
        outcome.refusal = error.message();
        return outcome;
    }
    switch (answer.kind) {
    case TNdlSruAnswer::TKind::NoHit: break;
    case TNdlSruAnswer::TKind::Refused:
        outcome.refused = true;
        outcome.refusal = answer.diagnostic;
        return outcome;
    case TNdlSruAnswer::TKind::Records: outcome.editions = OtherEditions(book, isbn13, answer.records); break;
    }
    AddRelatedEditions(book, isbn13, baseUrl, fetch, outcome.editions);
    NewestFirst(outcome.editions);
    return outcome;
}
