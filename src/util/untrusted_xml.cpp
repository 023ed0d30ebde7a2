/*
 * Turns untrusted text into a QDomDocument only after cheaper passes have bounded it.
 * ParseUntrustedXml first caps the length. ScanMarkup then walks the characters once, refusing
 * document type declarations and start tags with too many attributes. Next, CheckStructure runs a
 * streaming pass that limits nesting, element count, node count and text. Only then does
 * QDomDocument build the tree. Each refusal throws XmlError, so nothing partial comes back.
 */
#include "util/untrusted_xml.h"

#include "util/error.h"

#include <QXmlStreamReader>

namespace {

[[noreturn]] void RefuseDocumentType()
{
    throw XmlError(QStringLiteral("The answer declares a document type, which is not accepted."));
}

[[noreturn]] void RefuseSize(const QString& what)
{
    throw XmlError(QStringLiteral("The answer is too large to be read: %1.").arg(what));
}

// A linear look at the markup before any parser sees it: refuses "<!" other
// than comments and CDATA sections (that is, document type declarations) and
// start tags with more attributes than the limit, which the parser would
// check pairwise.
void ScanMarkup(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    // A missing terminator gives size, which ends the scan instead of failing.
    auto skipPast = [&](QStringView terminator, qsizetype from) {
        const qsizetype end = text.indexOf(terminator, from);
        return end < 0 ? size : end + terminator.size();
    };
    while (i < size) {
        if (text[i] != u'<') {
            ++i;
            continue;
        }
        const QStringView rest = text.mid(i);
        // Comments and CDATA are tested before the bare "<!" case. Without that order, they would
        // be refused as document types.
        if (rest.startsWith(u"<!--")) {
            i = skipPast(u"-->", i + 4);
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(u"]]>", i + 9);
        } else if (rest.startsWith(u"<!")) {
            RefuseDocumentType();
        } else if (rest.startsWith(u"<?")) {
            i = skipPast(u"?>", i + 2);
        } else {
            // Counts '=' outside quotes, one per attribute. In <a x="1=2" y='3'>, the '=' inside
            // the quotes is skipped, giving 2.
            int attributes = 0;
            char16_t quote = 0;
            for (++i; i < size; ++i) {
                const char16_t c = text[i].unicode();
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++attributes > TUntrustedXmlLimits::kMaxAttributesPerElement)
                        RefuseSize(QStringLiteral("an element with too many attributes"));
                } else if (c == u'>') {
                    break;
                }
            }
            // Steps past the '>' the loop stopped on. A tag with no '>' leaves i past size, which
            // ends the scan.
            ++i;
        }
    }
}

[[noreturn]] void RefuseMalformed(const QString& error, qint64 line, qint64 column)
{
    throw XmlError(QStringLiteral("The answer is not well-formed XML: %1 (line %2, column %3).")
                       .arg(error)
                       .arg(line)
                       .arg(column));
}

// Counts what the document would hold: nodes and characters.
class TDocumentSize final
{
public:
    // The totals add up over the whole document, so the limits bound the sum and not a single
    // node.
    void Add(int nodes, qsizetype characters)
    {
        nodes_ += nodes;
        characters_ += characters;
        if (nodes_ > TUntrustedXmlLimits::kMaxNodes)
            RefuseSize(QStringLiteral("too many nodes"));
        if (characters_ > TUntrustedXmlLimits::kMaxTextLength)
            RefuseSize(QStringLiteral("too much text"));
    }

private:
    qint64 nodes_ = 0;
    qsizetype characters_ = 0;
};

qsizetype AttributeCharacters(const QXmlStreamAttributes& attributes)
{
    qsizetype characters = 0;
    for (const QXmlStreamAttribute& attribute : attributes)
        characters += attribute.value().size();
    return characters;
}

// A full pass of the stream reader, which is linear, to hold the nesting,
// the element and node counts and the text within the limits before the
// document is built.
void CheckStructure(const QString& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    int elements = 0;
    TDocumentSize size;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // RefuseDocumentType never returns, so this case does not fall into StartElement.
            RefuseDocumentType();
        case QXmlStreamReader::StartElement:
            if (++depth > TUntrustedXmlLimits::kMaxDepth)
                RefuseSize(QStringLiteral("elements nested too deeply"));
            if (++elements > TUntrustedXmlLimits::kMaxElements)
                RefuseSize(QStringLiteral("too many elements"));
            // An element counts as one node plus one per attribute. Only the attribute values add
            // characters, not their names.
            size.Add(1 + int(reader.attributes().size()), AttributeCharacters(reader.attributes()));
            break;
        case QXmlStreamReader::EndElement:
            // Keeps depth equal to the number of open elements, so the limit applies to nesting
            // and not to the running total.
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EntityReference:
            size.Add(1, reader.text().size());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            size.Add(1, reader.processingInstructionData().size());
            break;
        default:
            break;
        }
    }
    // The loop also stops at a parse error. The error is reported here with the reader's position.
    if (reader.hasError())
        RefuseMalformed(reader.errorString(), reader.lineNumber(), reader.columnNumber());
}

} // namespace

QDomDocument ParseUntrustedXml(const QString& text)
{
    // Checked first, so the scans never touch text over the limit.
    if (text.size() > TUntrustedXmlLimits::kMaxLength)
        RefuseSize(QStringLiteral("%1 characters").arg(text.size()));
    ScanMarkup(text);
    CheckStructure(text);

    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    // Namespace processing is off. The line and column come from the DOM parser and are passed on
    // in the message.
    if (!document.setContent(text, false, &error, &line, &column))
        RefuseMalformed(error, line, column);
    return document;
}
