/*
 * Lists the text fields of TBookFacts once as member pointers, so that IsEmpty and FillMissingFrom
 * walk the same nine fields. The cover and the related ISBNs are handled beside that list.
 */
#include "bookdata/book_facts.h"

namespace {

using TTextField = QString TBookFacts::*;

constexpr TTextField kTextFields[] = {
    &TBookFacts::Title,     &TBookFacts::Amount, &TBookFacts::PublicationDate, &TBookFacts::DetailPageUrl,
    &TBookFacts::Author,    &TBookFacts::Publisher, &TBookFacts::Volume,       &TBookFacts::Edition,
    &TBookFacts::Series,
};

} // namespace

bool TBookFacts::IsEmpty() const
{
    for (const TTextField field : kTextFields) {
        if (!(this->*field).isEmpty())
            return false;
    }
    // CoverSource and RelatedIsbns are not looked at, so facts holding only related ISBNs count as
    // empty.
    return CoverUrl.isEmpty();
}

void TBookFacts::FillMissingFrom(const TBookFacts& other)
{
    for (const TTextField field : kTextFields) {
        if ((this->*field).isEmpty())
            this->*field = other.*field;
    }
    // The URL and its source move together, so a kept cover never takes another source's credit.
    if (CoverUrl.isEmpty()) {
        CoverUrl = other.CoverUrl;
        CoverSource = other.CoverSource;
    }
    if (RelatedIsbns.isEmpty())
        RelatedIsbns = other.RelatedIsbns;
}

TBookData TBookFacts::ToBookData(const QString& isbn) const
{
    // SalesRank stays as TBookData leaves it, and RelatedIsbns are not carried over.
    TBookData book;
    book.Isbn = isbn;
    book.Title = Title;
    book.Amount = Amount;
    book.PublicationDate = PublicationDate;
    book.DetailPageUrl = DetailPageUrl;
    book.Author = Author;
    book.Publisher = Publisher;
    book.Volume = Volume;
    book.Edition = Edition;
    book.Series = Series;
    book.CoverUrl = CoverUrl;
    book.CoverSource = CoverSource;
    return book;
}
