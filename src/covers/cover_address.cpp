#include "covers/cover_address.h"

#include "books/isbn.h"
#include "config/endpoints.h"
#include "results/book_data.h"

TCoverAddress CoverAddressOf(const TBookData& book, const TEndpoints& endpoints)
{
    const QString isbn13 = Isbn13Form(book.Isbn);
    const QString base = endpoints.NdlBaseUrl();
    if (isbn13.isEmpty() || base.isEmpty())
        return {};
    return {base + QStringLiteral("/thumbnail/") + isbn13 + QStringLiteral(".jpg"), TCoverSource::Ndl};
}

QString CoverCreditOf(TCoverSource source)
{
    switch (source) {
    case TCoverSource::Ndl: return QStringLiteral("書影: 国立国会図書館サーチ");
    case TCoverSource::OpenBd: return QStringLiteral("書影: openBD");
    case TCoverSource::None: break;
    }
    return QString();
}
