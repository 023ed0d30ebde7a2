/*
 * Picks the address of a book's cover: the one its data names, else NDL's thumbnail for its ISBN
 * when an NDL base address is set, else nothing.
 */
#include "covers/cover_address.h"

#include "bookdata/ndl_client.h"
#include "config/endpoints.h"
#include "results/book_data.h"
#include "results/cover_credit.h"

TCoverAddress CoverAddressOf(const TBookData& book, const TEndpoints& endpoints)
{
    if (!book.CoverUrl.isEmpty())
        return {book.CoverUrl, book.CoverSource};
    const QString base = endpoints.NdlBaseUrl();
    const QString thumbnail = base.isEmpty() ? QString() : NdlCoverUrl(base, book.Isbn);
    if (thumbnail.isEmpty())
        return {};
    return {thumbnail, kCoverFromNdl};
}
