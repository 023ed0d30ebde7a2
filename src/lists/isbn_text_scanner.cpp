#include "lists/isbn_text_scanner.h"

#include "books/isbn.h"
#include "lists/isbn_tally.h"

#include <QVarLengthArray>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsAsciiLetterOrDigit(char16_t c)
{
    return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsCheckX(char16_t c) { return c == u'X' || c == u'x'; }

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

// How far back a link's host is looked for: more than any real address.
constexpr qsizetype kLongestLink = 2048;

bool EndsLink(char16_t c) { return c <= u' ' || c == u'"' || c == u'\'' || c == u'<' || c == u'>'; }

class TScanner final
{
public:
    TScanner(QStringView text, TIsbnTally& tally) : text_(text), tally_(tally) {}

    void Run()
    {
        const qsizetype size = text_.size();
        const char16_t* s = Data();
        qsizetype i = 0;
        while (i < size) {
            const char16_t c = s[i];
            const char16_t before = i > 0 ? s[i - 1] : u' ';
            if (IsDigit(c) && !IsDigit(before))
                i = AtDigits(i);
            else if ((c == u'B' || c == u'b') && (before == u'/' || before == u'=') && LinkEndsAt(i))
                i = AtLinkCode(i);
            else
                ++i;
        }
    }

private:
    const char16_t* Data() const { return reinterpret_cast<const char16_t*>(text_.utf16()); }

    // Whether a known link's tail ends right before `at`.
    bool LinkEndsAt(qsizetype at) const
    {
        const char16_t before = at > 0 ? Data()[at - 1] : u' ';
        if (before != u'/' && before != u'=' && before != u'-')
            return false;
        const QStringView head = text_.first(at);
        for (const TLinkForm& form : kLinkForms) {
            if (!head.endsWith(form.tail, Qt::CaseInsensitive))
                continue;
            if (form.host.isEmpty() || LinkHasHost(at - form.tail.size(), form.host))
                return true;
        }
        return false;
    }

    bool LinkHasHost(qsizetype tailStart, QStringView host) const
    {
        qsizetype start = tailStart;
        while (start > 0 && tailStart - start < kLongestLink && !EndsLink(Data()[start - 1]))
            --start;
        return text_.sliced(start, tailStart - start).contains(host, Qt::CaseInsensitive);
    }

    // A link's code: ten letters or digits (an ISBN-10 or another item of
    // the bookseller), or thirteen digits. Codes of other lengths are the
    // site's own pages, not items.
    qsizetype AtLinkCode(qsizetype start)
    {
        qsizetype end = start;
        while (end < text_.size() && IsAsciiLetterOrDigit(Data()[end]))
            ++end;
        const QStringView code = text_.sliced(start, end - start);
        if (code.size() == 10 || code.size() == 13)
            tally_.Take(code);
        return end;
    }

    qsizetype AtDigits(qsizetype start)
    {
        if (LinkEndsAt(start))
            return AtLinkCode(start);
        // 紀伊國屋's item codes put "01-" between the tail's "dsg-" and the ISBN.
        if (text_.sliced(start).startsWith(u"01-") && LinkEndsAt(start + 3))
            return AtLinkCode(start + 3);
        const qsizetype end = RunEnd(start);
        TakeRun(start, end, IsLabelled(start));
        return end;
    }

    // A run of digits joined by single hyphens or blanks, with perhaps a
    // check character X after its ninth digit.
    qsizetype RunEnd(qsizetype start) const
    {
        const char16_t* s = Data();
        const qsizetype size = text_.size();
        qsizetype i = start;
        int digits = 0;
        for (;;) {
            while (i < size && IsDigit(s[i])) {
                ++i;
                ++digits;
            }
            if (i >= size)
                return i;
            if (IsCheckX(s[i]))
                return digits == 9 ? i + 1 : i;
            const bool separator = s[i] == u'-' || s[i] == u' ';
            if (!separator || i + 1 >= size)
                return i;
            if (IsDigit(s[i + 1]))
                ++i;
            else if (IsCheckX(s[i + 1]) && digits == 9)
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
        while (at > 0 && (Data()[at - 1] == u' ' || Data()[at - 1] == u':'))
            --at;
        QStringView head = text_.first(at);
        if (head.endsWith(u"10") || head.endsWith(u"13")) {
            head.chop(2);
            if (head.endsWith(u'-'))
                head.chop(1);
        }
        return head.endsWith(u"ISBN", Qt::CaseInsensitive);
    }

    void TakeRun(qsizetype start, qsizetype end, bool labelled)
    {
        const QStringView run = text_.sliced(start, end - start);
        QVarLengthArray<QStringView, 8> groups;
        qsizetype characters = 0;
        bool blankSeparated = false;
        qsizetype groupStart = 0;
        for (qsizetype i = 0; i <= run.size(); ++i) {
            if (i < run.size() && run[i] != u'-' && run[i] != u' ')
                continue;
            groups.append(run.sliced(groupStart, i - groupStart));
            characters += i - groupStart;
            blankSeparated = blankSeparated || (i < run.size() && run[i] == u' ');
            groupStart = i + 1;
        }
        if (characters == 10 || characters == 13) {
            QString isbn;
            isbn.reserve(characters);
            for (const QStringView group : groups)
                isbn += group;
            if (IsValidIsbn(isbn) && (labelled || HyphenatedAsIsbn(groups, characters))) {
                tally_.Take(isbn);
                return;
            }
        }
        // ISBNs listed with blanks between them ("9784101010137 4003101014")
        // make one run; each part is read by itself.
        if (blankSeparated) {
            qsizetype partStart = 0;
            for (qsizetype i = 0; i <= run.size(); ++i) {
                if (i < run.size() && run[i] != u' ')
                    continue;
                TakeRun(start + partStart, start + i, labelled && partStart == 0);
                partStart = i + 1;
            }
            return;
        }
        // The "13" of 「ISBN13」 is no attempt at an ISBN; nine characters
        // and more after the label are.
        if (labelled && characters >= 9)
            tally_.TakeEntryWithoutIsbn();
    }

    // Unlabelled numbers are taken only in the shapes ISBNs are written in,
    // so that a telephone number (03-3456-7890) whose last digit happens to
    // fit is not taken for one.
    static bool HyphenatedAsIsbn(const QVarLengthArray<QStringView, 8>& groups, qsizetype characters)
    {
        if (groups.size() == 1 || groups.back().size() == 1)
            return true;
        return characters == 13 && groups.size() == 2 && (groups.front() == u"978" || groups.front() == u"979");
    }

    QStringView text_;
    TIsbnTally& tally_;
};

} // namespace

void ScanIsbnText(QStringView folded, TIsbnTally& tally)
{
    TScanner(folded, tally).Run();
}
