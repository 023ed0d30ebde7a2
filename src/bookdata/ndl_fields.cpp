#include "bookdata/ndl_fields.h"

#include "util/text_trim.h"

#include <QUrl>

namespace {

constexpr qsizetype kMaxFieldLength = 2000;

QString Bounded(const QString& text)
{
    const QString trimmed = TrimBlanks(text);
    return trimmed.size() <= kMaxFieldLength ? trimmed : QString();
}

} // namespace

QString NdlFields::ChildText(const QDomElement& parent, const QString& name)
{
    return Bounded(parent.firstChildElement(name).text());
}

QString NdlFields::ValueText(const QDomElement& parent, const QString& name)
{
    const QDomElement field = parent.firstChildElement(name);
    const QDomElement description = field.firstChildElement(QStringLiteral("rdf:Description"));
    if (description.isNull())
        return Bounded(field.text());
    return ChildText(description, QStringLiteral("rdf:value"));
}

QString NdlFields::WebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
    return web ? text : QString();
}
