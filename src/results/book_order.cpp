#include "results/book_order.h"

#include "util/integer_text.h"

#include <algorithm>

namespace {

// The text without the code units up to U+0020 at either end, as
// TrimBlanks has it, but without a copy: a sort reads every record.
QStringView WithoutBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

qint32 IntegerOr(const QString& text, qint32 missing)
{
    return ParseInt32(WithoutBlanks(text)).value_or(missing);
}

} // namespace

qint32 AmountSortValue(const TBookData& book) { return IntegerOr(book.Amount, -1); }

qint32 SalesRankSortValue(const TBookData& book) { return IntegerOr(book.SalesRank, 0); }

TBookSortValues SortValuesOf(const TBookData& book) { return {AmountSortValue(book), SalesRankSortValue(book)}; }

bool CompareByAmount(const TBookData& x, const TBookData& y)
{
    return AmountSortValue(x) > AmountSortValue(y);
}

TDateSortKey DateSortKeyOf(const TBookData& book)
{
    TDateSortKey key;
    const QStringView date(book.PublicationDate);
    key.Text = std::u16string_view(date.utf16(), size_t(date.size()));
    // A text that ends early packs zeros, which no later unit sorts below:
    // keys of different heads order as their texts; equal heads leave it to
    // the texts.
    for (size_t unit = 0; unit < std::min<size_t>(key.Text.size(), 8); ++unit)
        key.Head[unit / 4] |= quint64(key.Text[unit]) << (48 - 16 * (unit % 4));
    return key;
}

bool CompareByPublicationDate(const TBookData& x, const TBookData& y)
{
    // Code unit by code unit as unsigned numbers: no locale, no case rules,
    // and a surrogate sorts below U+E000 to U+FFFF.
    return DateSortKeyOf(y) < DateSortKeyOf(x);
}

bool CompareBySalesRank(const TBookData& x, const TBookData& y)
{
    return SalesRankSortValue(x) < SalesRankSortValue(y);
}
