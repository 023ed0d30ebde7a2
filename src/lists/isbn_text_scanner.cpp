#include "lists/isbn_text_scanner.h"

#include "books/isbn.h"
#include "lists/isbn_tally.h"
#include "lists/scan_folding.h"
#include "lists/unit_search.h"
#include "util/hex_digit.h"

#include <QVarLengthArray>

#include <algorithm>
#include <map>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsAsciiLetterOrDigit(char16_t c)
{
    return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsCheckX(char16_t c) { return c == u'X' || c == u'x'; }

bool IsSeparator(char16_t c) { return c == u'-' || c == u' '; }


char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }

// A link of a site that names a book by its item code right after `tail`;
// where the tail alone is too common, the link must be on `host`.
struct TLinkForm
{
    QStringView tail;
    QStringView host;
};

// Every tail ends in "/", "=" or "-": a code can only start after one.
constexpr TLinkForm kLinkForms[] = {
    {u"/dp/", {}},
    {u"/gp/product/", {}},
    {u"/ASIN/", {}}, // also /exec/obidos/ASIN/
    {u"/gp/aw/d/", {}},
    {u"booklog.jp/item/1/", {}},
    {u"calil.jp/book/", {}},
    {u"hanmoto.com/bd/isbn/", {}},
    {u"kinokuniya.co.jp/f/dsg-01-", {}},
    {u"maruzenjunkudo.co.jp/products/", {}},
    {u"books.or.jp/book-details/", {}},
    {u"refBook=", u"e-hon.ne.jp/"},
    {u"isbn=", u"ndlsearch.ndl.go.jp/"},
};

bool EndsLink(char16_t c) { return c <= u' ' || c == u'"' || c == u'\'' || c == u'<' || c == u'>'; }

// Reads the text as folded (see FoldedCharacter) where it is looked at, and
// so never copies it: most of a page is never looked at.
class TScanner final
{
public:
    TScanner(QStringView text, TIsbnTally& tally)
        : text_(reinterpret_cast<const char16_t*>(text.utf16())), size_(text.size()), tally_(tally)
    {
    }

    void Run()
    {
        qsizetype i = UnitSearch::NextScanStart(text_, 0, size_);
        // Each run of digits is taken whole, so a digit met here starts one.
        while (i < size_) {
            // Most numbers of a page are short and end in markup or words:
            // passed over before anything is folded.
            if (IsDigit(text_[i])) {
                qsizetype end = i + 1;
                while (end < size_ && IsDigit(text_[end]))
                    ++end;
                if (end - i < 9 && (end >= size_ || !UnitSearch::MayGoOnNumber(text_, end, size_))) {
                    i = UnitSearch::NextScanStart(text_, end, size_);
                    continue;
                }
            }
            if (text_[i] != u'B')
                i = AtDigits(i);
            else if (IsLinkStart(Before(i).character) && LinkEndsAt(i))
                i = AtLinkCode(i);
            else
                ++i;
            i = UnitSearch::NextScanStart(text_, i, size_);
        }
    }

private:
    char16_t At(qsizetype i) const { return FoldedCharacter(text_[i]); }

    // The character that ends right before `end`, read backwards: a %XX
    // escape of a link quoted in another link counts as what it stands for.
    struct TBefore
    {
        char16_t character = 0;
        qsizetype start = 0;
    };
    TBefore Before(qsizetype end) const
    {
        if (end <= 0)
            return {};
        if (end >= 3 && text_[end - 3] == u'%') {
            const int high = HexDigitValue(text_[end - 2]);
            const int low = HexDigitValue(text_[end - 1]);
            if (high >= 0 && low >= 0 && high * 16 + low >= 0x20 && high * 16 + low <= 0x7E)
                return {char16_t(high * 16 + low), end - 3};
        }
        return {At(end - 1), end - 1};
    }

    static bool IsLinkStart(char16_t before) { return before == u'/' || before == u'=' || before == u'-'; }

    // Where `tail` begins when the text before `end` ends with it, in any
    // letter case; -1 when it does not.
    qsizetype TailStart(qsizetype end, QStringView tail) const
    {
        for (qsizetype i = tail.size() - 1; i >= 0; --i) {
            const TBefore before = Before(end);
            if (end <= 0 || AsciiLower(before.character) != AsciiLower(tail[i].unicode()))
                return -1;
            end = before.start;
        }
        return end;
    }

    // Whether a known link's tail ends right before `at`.
    bool LinkEndsAt(qsizetype at)
    {
        const char16_t before = Before(at).character;
        if (!IsLinkStart(before))
            return false;
        // The character before that tells most forms apart at once.
        const char16_t second = AsciiLower(Before(Before(at).start).character);
        for (const TLinkForm& form : kLinkForms) {
            if (form.tail.back() != before || AsciiLower(form.tail[form.tail.size() - 2].unicode()) != second)
                continue;
            const qsizetype tailStart = TailStart(at, form.tail);
            if (tailStart >= 0 && (form.host.isEmpty() || LinkHasHost(tailStart, form.host)))
                return true;
        }
        return false;
    }

    // Whether the link that `tailStart` is in names the host before it. The
    // scanner asks at later and later places, so the text is read forward
    // once for all questions: a page of a million such tails costs no more
    // than one.
    bool LinkHasHost(qsizetype tailStart, QStringView host)
    {
        const qsizetype start = LinkStart(tailStart);
        TFoundHost& found = foundHosts_[host.utf16()];
        if (tailStart < found.searchedTo)
            return QStringView(text_ + start, tailStart - start).contains(host, Qt::CaseInsensitive);
        for (;;) {
            const qsizetype at =
                QStringView(text_ + found.searchedTo, tailStart - found.searchedTo).indexOf(host, 0, Qt::CaseInsensitive);
            if (at < 0)
                break;
            found.lastAt = found.searchedTo + at;
            found.searchedTo = found.lastAt + 1;
        }
        found.searchedTo = std::max(found.searchedTo, tailStart - host.size() + 1);
        return found.lastAt >= start;
    }

    // Where the link holding `at` starts: after the last blank, quote or
    // angle bracket before it.
    qsizetype LinkStart(qsizetype at)
    {
        if (at < linkScan_) {
            qsizetype start = at;
            while (start > 0 && !EndsLink(text_[start - 1]))
                --start;
            return start;
        }
        for (; linkScan_ < at; ++linkScan_) {
            if (EndsLink(text_[linkScan_]))
                linkStart_ = linkScan_ + 1;
        }
        return linkStart_;
    }

    // A link's code: ten letters or digits (an ISBN-10 or another item of
    // the bookseller), or thirteen digits. Codes of other lengths are the
    // site's own pages, not items.
    qsizetype AtLinkCode(qsizetype start)
    {
        char16_t code[13];
        qsizetype end = start;
        while (end < size_ && IsAsciiLetterOrDigit(At(end))) {
            if (end - start < 13)
                code[end - start] = At(end);
            ++end;
        }
        if (end - start == 10 || end - start == 13)
            tally_.Take(QStringView(code, end - start));
        return end;
    }

    qsizetype AtDigits(qsizetype start)
    {
        int digits = 0;
        const qsizetype end = RunEnd(start, digits);
        // Nothing shorter is a book, nor the code of a link.
        if (digits < 9)
            return end;
        if (LinkEndsAt(start))
            return AtLinkCode(start);
        // 紀伊國屋's item codes put "01-" between the tail's "dsg-" and the ISBN.
        if (end - start > 3 && At(start) == u'0' && At(start + 1) == u'1' && At(start + 2) == u'-'
            && LinkEndsAt(start + 3))
            return AtLinkCode(start + 3);
        TakeRun(start, end, true);
        return end;
    }

    // A run of digits joined by single hyphens or blanks, with perhaps a
    // check character X after its ninth digit.
    qsizetype RunEnd(qsizetype start, int& digits) const
    {
        qsizetype i = start;
        for (;;) {
            while (i < size_ && IsDigit(At(i))) {
                ++i;
                ++digits;
            }
            if (i >= size_)
                return i;
            const char16_t next = At(i);
            if (IsCheckX(next))
                return digits == 9 ? i + 1 : i;
            if (!IsSeparator(next) || i + 1 >= size_)
                return i;
            if (IsDigit(At(i + 1)))
                ++i;
            else if (IsCheckX(At(i + 1)) && digits == 9)
                return i + 2;
            else
                return i;
        }
    }

    // 「ISBN」, 「ISBN-13」, 「ISBN10」 ... before the number, perhaps with a
    // colon and blanks between.
    bool IsLabelled(qsizetype start) const
    {
        qsizetype at = start;
        while (at > 0 && (At(at - 1) == u' ' || At(at - 1) == u':'))
            --at;
        for (const QStringView number : {QStringView(u"10"), QStringView(u"13")}) {
            const qsizetype numberStart = TailStart(at, number);
            if (numberStart >= 0) {
                at = numberStart > 0 && At(numberStart - 1) == u'-' ? numberStart - 1 : numberStart;
                break;
            }
        }
        return TailStart(at, u"ISBN") >= 0;
    }

    // `mayBeLabelled`: whether a label before `start` counts; it is looked
    // for only when the run's shape alone does not decide.
    void TakeRun(qsizetype start, qsizetype end, bool mayBeLabelled)
    {
        const auto labelled = [&] { return mayBeLabelled && IsLabelled(start); };
        // The run's characters folded, and its groups as lengths.
        QVarLengthArray<char16_t, 32> characters;
        QVarLengthArray<qsizetype, 8> groups{0};
        bool blankSeparated = false;
        for (qsizetype i = start; i < end; ++i) {
            const char16_t c = At(i);
            if (IsSeparator(c)) {
                groups.append(0);
                blankSeparated = blankSeparated || c == u' ';
            } else {
                characters.append(c);
                ++groups.back();
            }
        }
        const QStringView isbn(characters.constData(), characters.size());
        if ((isbn.size() == 10 || isbn.size() == 13) && (HyphenatedAsIsbn(groups, isbn) || labelled())
            && tally_.TakeIfIsbn(isbn))
            return;
        // ISBNs listed with blanks between them ("9784101010137 4003101014")
        // make one run; each part is read by itself.
        if (blankSeparated) {
            qsizetype partStart = start;
            for (qsizetype i = start; i <= end; ++i) {
                if (i < end && At(i) != u' ')
                    continue;
                TakeRun(partStart, i, mayBeLabelled && partStart == start);
                partStart = i + 1;
            }
            return;
        }
        // The "13" of 「ISBN13」 is no attempt at an ISBN; nine characters
        // and more after the label are.
        if (isbn.size() >= 9 && labelled())
            tally_.TakeEntryWithoutIsbn();
    }

    // Unlabelled numbers are taken only in the shapes ISBNs are written in,
    // so that a telephone number (03-3456-7890) whose last digit happens to
    // fit is not taken for one.
    static bool HyphenatedAsIsbn(const QVarLengthArray<qsizetype, 8>& groups, QStringView isbn)
    {
        if (groups.size() == 1 || groups.back() == 1)
            return true;
        return isbn.size() == 13 && groups.size() == 2 && groups.front() == 3;
    }

    const char16_t* text_;
    qsizetype size_;
    TIsbnTally& tally_;
    // How far the text has been read for link starts and for each host.
    qsizetype linkScan_ = 0;
    qsizetype linkStart_ = 0;
    struct TFoundHost
    {
        qsizetype searchedTo = 0;
        qsizetype lastAt = -1;
    };
    std::map<const char16_t*, TFoundHost> foundHosts_;
};

} // namespace

void ScanIsbnText(QStringView text, TIsbnTally& tally)
{
    TScanner(text, tally).Run();
}
