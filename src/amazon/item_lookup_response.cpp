/*
 * Turns an ItemLookup answer into book records. The document is parsed with the bounds for network
 * XML, then each Item under the first Items child is read through the xml_text helpers. The strict
 * readers raise for the column values, while the optional ones skip whatever is not plain text.
 */
#include "amazon/item_lookup_response.h"

#include "util/untrusted_xml.h"
#include "amazon/xml_text.h"

#include <QDomNodeList>

QList<TBookData> ParseItemLookupResponse(const QString& text)
{
    const QDomDocument document = ParseUntrustedXml(text);
    const QDomElement items = document.documentElement().firstChildElement(QStringLiteral("Items"));
    QList<TBookData> books;
    if (items.isNull())
        return books;

    const QDomNodeList children = items.childNodes();
    const int count = children.size();
    for (int i = 0; i < count; ++i) {
        const QDomNode node = children.item(i);
        // Only direct children named Item count; text, comments and other elements between the
        // items are passed over.
        if (node.nodeName() != u"Item")
            continue;
        const QDomElement item = node.toElement();
        // May be null; the helpers then give empty texts, so an item without attributes still
        // yields a record with its URL and rank.
        const QDomElement attributes = item.firstChildElement(QStringLiteral("ItemAttributes"));
        TBookData book;
        book.DetailPageUrl = ChildText(item, QStringLiteral("DetailPageURL"));
        book.Title = ChildText(attributes, QStringLiteral("Title"));
        book.Isbn = ChildText(attributes, QStringLiteral("ISBN"));
        book.Amount = GrandchildText(attributes, QStringLiteral("ListPrice"), QStringLiteral("Amount"));
        book.SalesRank = ChildText(item, QStringLiteral("SalesRank"));
        book.PublicationDate = ChildText(attributes, QStringLiteral("PublicationDate"));
        // Beside the columns: never a reason to refuse the answer.
        book.Author = OptionalChildTexts(attributes, QStringLiteral("Author")).join(QStringLiteral("、"));
        book.Publisher = OptionalChildTexts(attributes, QStringLiteral("Publisher")).value(0);
        book.Edition = OptionalChildTexts(attributes, QStringLiteral("Edition")).value(0);
        books.append(book);
    }
    return books;
}
