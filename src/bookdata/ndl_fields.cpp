/*
 * Reads text fields from the DOM elements of NDL records, each trimmed and dropped when over 2000
 * characters. ChildText and ValueText give one field, Joined gathers repeated fields into one
 * 、-separated text, and WebAddress keeps a text only when it is an http or https address with a
 * host.
 */
#include "bookdata/ndl_fields.h"

#include "util/text_trim.h"

#include <QStringList>
#include <QUrl>

namespace {

constexpr qsizetype kMaxFieldLength = 2000;

QString Bounded(const QString& text)
{
    const QString trimmed = TrimBlanks(text);
    // A text one character over the limit comes back empty rather than cut, so callers see it as
    // missing.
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

namespace {

template <typename TextOf>
QString Joined(const QDomElement& parent, const QString& name, TextOf textOf)
{
    // A record that names more agents than this is no book record.
    constexpr int kMaxJoined = 20;
    QStringList texts;
    // Only distinct non-empty texts count toward the limit of 20, so duplicates never crowd out
    // later names.
    for (QDomElement field = parent.firstChildElement(name); !field.isNull() && texts.size() < kMaxJoined;
         field = field.nextSiblingElement(name)) {
        const QString text = textOf(field);
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    // Fields 「A」, 「A」, 「B」 join to 「A、B」; no matching field gives an empty text.
    return texts.join(QStringLiteral("、"));
}

} // namespace

QString NdlFields::JoinedChildTexts(const QDomElement& parent, const QString& name)
{
    return Joined(parent, name, [](const QDomElement& field) { return Bounded(field.text()); });
}

namespace {

QString AgentNameOf(const QDomElement& field)
{
    return NdlFields::ChildText(field.firstChildElement(QStringLiteral("foaf:Agent")), QStringLiteral("foaf:name"));
}

} // namespace

QString NdlFields::AgentNames(const QDomElement& parent, const QString& name)
{
    return Joined(parent, name, AgentNameOf);
}

QString NdlFields::FirstAgentName(const QDomElement& parent, const QString& name)
{
    // Only the first field of that name is read, even when its agent has no name.
    return AgentNameOf(parent.firstChildElement(name));
}

QString NdlFields::WebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
    // The text is returned as given, not as QUrl parsed it.
    return web ? text : QString();
}
