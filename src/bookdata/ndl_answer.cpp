/*
 * Reads an OpenSearch RSS answer from NDL Search into the facts of one book. ParseNdlAnswer checks
 * the feed's shape and turns the asked ISBN into its ISBN-13 form. It then takes the first item
 * whose ISBN identifiers match through CarriesIsbn. FactsOf reads that item's fields, each through
 * a normalizer, so that the values come in the forms TBookFacts expects.
 */
#include "bookdata/ndl_answer.h"

#include "bookdata/ndl_fields.h"
#include "bookdata/price_text.h"
#include "bookdata/publication_date.h"
#include "bookdata/title_with_volume.h"
#include "books/isbn.h"
#include "util/error.h"
#include "util/untrusted_xml.h"

#include <QDomElement>

namespace {

using NdlFields::ChildText;

// Whether one of the item's ISBN identifiers names the book asked.
bool CarriesIsbn(const QDomElement& item, const QString& asked13)
{
    for (QDomElement identifier = item.firstChildElement(QStringLiteral("dc:identifier")); !identifier.isNull();
         identifier = identifier.nextSiblingElement(QStringLiteral("dc:identifier"))) {
        // Names are compared as written, prefix included, so a type spelled with another prefix
        // does not match. Each identifier's text is converted first, so any spelling that
        // Isbn13Form accepts matches its ISBN-13.
        if (identifier.attribute(QStringLiteral("xsi:type")) == u"dcndl:ISBN"
            && Isbn13Form(identifier.text()) == asked13)
            return true;
    }
    return false;
}

TBookFacts FactsOf(const QDomElement& item)
{
    TBookFacts facts;
    // dc:title is preferred; a plain title element stands in when it is missing or empty.
    QString title = ChildText(item, QStringLiteral("dc:title"));
    if (title.isEmpty())
        title = ChildText(item, QStringLiteral("title"));
    facts.Volume = ChildText(item, QStringLiteral("dcndl:volume"));
    facts.Title = TitleWithVolume(title, facts.Volume);
    facts.Amount = PriceDigits(ChildText(item, QStringLiteral("dcndl:price")));
    // dcterms:issued comes first; dc:date is used only when issued is absent or does not normalize
    // to a date.
    facts.PublicationDate = NormalizePublicationDate(ChildText(item, QStringLiteral("dcterms:issued")));
    if (facts.PublicationDate.isEmpty())
        facts.PublicationDate = NormalizePublicationDate(ChildText(item, QStringLiteral("dc:date")));
    facts.Author = NdlFields::JoinedChildTexts(item, QStringLiteral("dc:creator"));
    // The publisher proper comes first, a distributor after it.
    facts.Publisher = ChildText(item, QStringLiteral("dc:publisher"));
    facts.Edition = ChildText(item, QStringLiteral("dcndl:edition"));
    facts.Series = ChildText(item, QStringLiteral("dcndl:seriesTitle"));
    // link comes first, then guid; each is kept only if WebAddress accepts it.
    facts.DetailPageUrl = NdlFields::WebAddress(ChildText(item, QStringLiteral("link")));
    if (facts.DetailPageUrl.isEmpty())
        facts.DetailPageUrl = NdlFields::WebAddress(ChildText(item, QStringLiteral("guid")));
    return facts;
}

} // namespace

std::optional<TBookFacts> ParseNdlAnswer(const QString& xml, const QString& isbn)
{
    const QDomDocument document = ParseUntrustedXml(xml);
    const QDomElement rss = document.documentElement();
    const QDomElement channel = rss.firstChildElement(QStringLiteral("channel"));
    if (rss.tagName() != u"rss" || channel.isNull())
        throw XmlError(QStringLiteral("The answer of NDL Search is not an RSS feed."));
    // Checked after the feed's shape, so an answer that is not RSS raises even for an ISBN that
    // cannot be converted. Such an ISBN then gives nothing without the items being read.
    const QString asked13 = Isbn13Form(isbn);
    if (asked13.isEmpty())
        return std::nullopt;
    // isbn= also finds sets and other books that mention the number.
    for (QDomElement item = channel.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        if (CarriesIsbn(item, asked13))
            return FactsOf(item);
    }
    return std::nullopt;
}
