/*
 * Reads element text from a DOM tree in two ways. NodeText and its child and grandchild wrappers
 * raise XmlError for mixed content, while OptionalChildTexts drops it. Every reader treats a null
 * element as empty, so chained lookups need no checks.
 */
#include "amazon/xml_text.h"

#include "util/error.h"

#include <QDomNodeList>

QString NodeText(const QDomElement& element)
{
    if (element.isNull())
        return QString();
    const QDomNodeList children = element.childNodes();
    if (children.isEmpty())
        return QString();
    // There must be exactly one child, and it must be text or CDATA: <a>x<!--c-->y</a> has three
    // children and raises.
    if (children.size() == 1) {
        const QDomNode child = children.item(0);
        if (child.isText() || child.isCDATASection())
            return child.nodeValue();
    }
    throw XmlError(QStringLiteral("The element %1 holds more than text.").arg(element.tagName()));
}

QString ChildText(const QDomElement& element, const QString& name)
{
    if (element.isNull())
        return QString();
    return NodeText(element.firstChildElement(name));
}

QString GrandchildText(const QDomElement& element, const QString& childName,
                       const QString& grandchildName)
{
    if (element.isNull())
        return QString();
    return ChildText(element.firstChildElement(childName), grandchildName);
}

QStringList OptionalChildTexts(const QDomElement& element, const QString& name)
{
    QStringList texts;
    if (element.isNull())
        return texts;
    for (QDomElement child = element.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name)) {
        const QDomNodeList children = child.childNodes();
        // Empty or mixed children are skipped, and an empty text child is dropped below, so the
        // list never holds an empty string.
        if (children.size() != 1)
            continue;
        const QDomNode only = children.item(0);
        if ((only.isText() || only.isCDATASection()) && !only.nodeValue().isEmpty())
            texts.append(only.nodeValue());
    }
    return texts;
}
