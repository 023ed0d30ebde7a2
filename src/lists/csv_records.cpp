/*
 * Splits CSV text into records whose fields are views into that text. Next reads one record at the
 * shared position at_: a quoted field goes to QuotedField, and an unquoted one ends where
 * SkipToFieldEnd stops. When fieldsWanted is reached, SkipRestOfRecord passes over the remainder.
 * SkipLineEnd consumes one line end. With SSE2, blockStart_ and blockEnds_ keep the last 16-unit
 * search, so several short fields in one block need a single vector search.
 */
#include "lists/csv_records.h"

#include "lists/unit_search.h"

#include <bit>

namespace {

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

} // namespace

QString TCsvField::Text() const
{
    QString text = raw.toString();
    // Only a quoted field has doubled quotes to undo; an unquoted field's quotes stay as written.
    if (quoted)
        text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

bool TCsvRecords::Next(TCsvRecord& record, qsizetype fieldsWanted)
{
    record.clear();
    if (at_ >= text_.size())
        return false;
    const auto* s = reinterpret_cast<const char16_t*>(text_.utf16());
    const qsizetype size = text_.size();
    // An empty line gives a record with no fields, and Next still returns true.
    if (IsLineEnd(s[at_])) {
        SkipLineEnd();
        return true;
    }
    for (;;) {
        if (s[at_] == u'"') {
            record.append(QuotedField());
            // Anything between the closing quote and the next comma or line end is skipped, so the
            // text ab"x,y read as "ab"x,y gives ab, then y.
            SkipToFieldEnd();
        } else {
            const qsizetype start = at_;
            SkipToFieldEnd();
            record.append(TCsvField{text_.sliced(start, at_ - start), false});
        }
        if (at_ >= size)
            return true;
        if (s[at_] != u',') {
            SkipLineEnd();
            return true;
        }
        ++at_;
        if (at_ >= size) {
            record.append(TCsvField{}); // the last field of "a,b,"
            return true;
        }
        // The count is checked only after a comma, so a record with fewer fields ends normally.
        // With fieldsWanted 3, "a,b,c,d" stops after c. The default -1 never matches.
        if (record.size() == fieldsWanted) {
            SkipRestOfRecord();
            return true;
        }
    }
}

TCsvField TCsvRecords::QuotedField()
{
    const qsizetype start = ++at_; // past the opening quote
    for (;;) {
        const qsizetype close = text_.indexOf(u'"', at_);
        if (close < 0) {
            at_ = text_.size();
            return {text_.sliced(start), true};
        }
        at_ = close + 1;
        // A doubled quote is part of the field, so the search for the closing quote goes on past
        // it.
        if (at_ < text_.size() && text_[at_] == u'"') {
            ++at_;
            continue;
        }
        return {text_.sliced(start, close - start), true};
    }
}

void TCsvRecords::SkipToFieldEnd()
{
    const auto* s = reinterpret_cast<const char16_t*>(text_.utf16());
#if defined(__SSE2__)
    if (blockStart_ >= 0 && at_ >= blockStart_ && at_ < blockStart_ + 16) {
        // The bits of the cached mask are shifted so that bit 0 stands for at_. With blockStart_
        // 100, ends at bits 3 and 7, and at_ 104, the shift by 4 leaves the end at bit 3, which
        // moves at_ to 107.
        const unsigned ends = blockEnds_ >> (at_ - blockStart_);
        if (ends != 0) {
            at_ += std::countr_zero(ends);
            return;
        }
        // The block holds no further end, so the search resumes at the next block.
        at_ = blockStart_ + 16;
    }
    for (; at_ + 16 <= text_.size(); at_ += 16) {
        blockStart_ = at_;
        blockEnds_ = UnitSearch::ThreeMask(s + at_, ',', '\n', '\r');
        if (blockEnds_ != 0) {
            at_ += std::countr_zero(blockEnds_);
            return;
        }
    }
#endif
    // The scalar search finds the end in the fewer than 16 units that remain, and is the only
    // search without SSE2.
    at_ = UnitSearch::NextFieldEnd(s, at_, text_.size());
}

void TCsvRecords::SkipRestOfRecord()
{
    const auto* s = reinterpret_cast<const char16_t*>(text_.utf16());
    while (at_ < text_.size()) {
        at_ = UnitSearch::NextQuoteOrLineEnd(s, at_, text_.size());
        if (at_ >= text_.size())
            return;
        if (s[at_] != u'"') {
            SkipLineEnd();
            return;
        }
        // A quoted field is passed over whole, so commas and line breaks inside it do not end the
        // record.
        QuotedField();
    }
}

void TCsvRecords::SkipLineEnd()
{
    // CR LF counts as one line end, while a lone CR or LF takes one unit.
    const bool crLf = text_[at_] == u'\r' && at_ + 1 < text_.size() && text_[at_ + 1] == u'\n';
    at_ += crLf ? 2 : 1;
}
