/*
 * Asks NDL's SRU interface for a batch of ISBNs and pages through the answer. LookupNdlBatch keys
 * the asked ISBNs by their ISBN-13 form and fetches and parses page after page. Match gives each
 * book still without a record the first record that carries its number, with NDL's cover attached.
 */
#include "bookdata/ndl_batch_lookup.h"

#include "bookdata/ndl_client.h"
#include "bookdata/ndl_sru_answer.h"
#include "books/isbn.h"
#include "util/error.h"

namespace {

// Gives each book still without a record the first of these records that
// carries its ISBN.
void Match(const std::vector<TNdlSruRecord>& records, const QHash<QString, QString>& askedBy13,
           const QString& baseUrl, TNdlBatchOutcome& outcome)
{
    for (const TNdlSruRecord& record : records) {
        for (const QString& isbn13 : record.isbn13s) {
            const auto asked = askedBy13.constFind(isbn13);
            // The contains check keeps the first match: a later record, or a record on a later
            // page, never replaces it.
            if (asked != askedBy13.cend() && !outcome.found.contains(*asked))
                outcome.found.insert(*asked, WithNdlCover(record.facts, baseUrl, *asked));
        }
    }
}

} // namespace

TNdlBatchOutcome LookupNdlBatch(const QStringList& isbns, const QString& baseUrl, const TNdlFetch& fetch)
{
    // ISBNs without an ISBN-13 form are still sent in the query but can never be matched. When two
    // spellings map to one number, the later spelling is kept.
    QHash<QString, QString> askedBy13;
    for (const QString& isbn : isbns) {
        const QString isbn13 = Isbn13Form(isbn);
        if (!isbn13.isEmpty())
            askedBy13.insert(isbn13, isbn);
    }

    TNdlBatchOutcome outcome;
    qint64 start = 1;
    qint64 received = 0;
    for (int page = 0; page < kNdlBatchMaxPages; ++page) {
        TNdlSruAnswer answer;
        try {
            answer = ParseNdlSruAnswer(fetch(NdlSruUrl(baseUrl, isbns, start)));
        } catch (const XmlError& error) {
            outcome.refused = true;
            outcome.refusal = error.message();
            return outcome;
        }
        switch (answer.kind) {
        case TNdlSruAnswer::TKind::NoHit: return outcome;
        case TNdlSruAnswer::TKind::Refused:
            outcome.refused = true;
            outcome.refusal = answer.diagnostic;
            return outcome;
        case TNdlSruAnswer::TKind::Records: break;
        }
        Match(answer.records, askedBy13, baseUrl, outcome);
        received += qint64(answer.records.size());
        const bool allFound = outcome.found.size() == askedBy13.size();
        // Example: numberOfRecords 14 and a first page of 6 records leave 8 unread. Unless every
        // book is matched, the next page starts at nextRecordPosition, or at 1 + 6 = 7 when the
        // service gives none.
        if (allFound || answer.records.empty() || received >= answer.numberOfRecords)
            return outcome;
        // A next position that does not move on would ask the same page
        // again: the service's own count is then not to be trusted.
        const qint64 next = answer.nextRecordPosition > 0 ? answer.nextRecordPosition : start + qint64(answer.records.size());
        if (next <= start)
            return outcome;
        start = next;
    }
    return outcome;
}
