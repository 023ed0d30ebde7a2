#include "bookdata/ndl_sru_answer.h"

#include "bookdata/ndl_fields.h"
#include "bookdata/price_text.h"
#include "bookdata/publication_date.h"
#include "bookdata/title_with_volume.h"
#include "books/isbn.h"
#include "util/error.h"
#include "util/text_trim.h"
#include "util/untrusted_xml.h"

#include <QDomElement>

#include <optional>

namespace {

using NdlFields::ChildText;
using NdlFields::ValueText;

const QString kIsbnType = QStringLiteral("http://ndl.go.jp/dcndl/terms/ISBN");
// Enough of a diagnostic to tell the user what NDL said.
constexpr qsizetype kMaxDiagnosticLength = 200;

// The SRU envelope comes with or without a prefix (srw:, zs:): its elements
// are found by their local name.
bool HasLocalName(const QDomElement& element, QStringView name)
{
    const QString tag = element.tagName();
    return tag == name || (tag.endsWith(name) && tag.size() > name.size() && tag[tag.size() - name.size() - 1] == u':');
}

QDomElement Child(const QDomElement& parent, QStringView name)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (HasLocalName(child, name))
            return child;
    }
    return QDomElement();
}

std::vector<QDomElement> Children(const QDomElement& parent, QStringView name)
{
    std::vector<QDomElement> found;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (HasLocalName(child, name))
            found.push_back(child);
    }
    return found;
}

// A count or position as sent; nothing when missing or no count at all.
std::optional<qint64> Count(const QDomElement& parent, QStringView name)
{
    const QDomElement element = Child(parent, name);
    if (element.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 value = TrimBlanks(element.text()).toLongLong(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

QString PageOf(const QString& about)
{
    // "…/books/R100000002-I000011037191#material" names the material on
    // that page.
    const qsizetype fragment = about.indexOf(u'#');
    return NdlFields::WebAddress(fragment < 0 ? about : about.left(fragment));
}

void AddIsbns(const QDomElement& resource, QStringList& isbn13s)
{
    for (QDomElement identifier = resource.firstChildElement(QStringLiteral("dcterms:identifier"));
         !identifier.isNull(); identifier = identifier.nextSiblingElement(QStringLiteral("dcterms:identifier"))) {
        if (identifier.attribute(QStringLiteral("rdf:datatype")) != kIsbnType)
            continue;
        const QString isbn13 = Isbn13Form(identifier.text());
        if (!isbn13.isEmpty() && !isbn13s.contains(isbn13))
            isbn13s.append(isbn13);
    }
}

TBookFacts FactsOf(const QDomElement& resource)
{
    TBookFacts facts;
    // dcterms:title may hold the volume already (「地のはてから. 上」);
    // dc:title's value is the title alone.
    QString title = ValueText(resource, QStringLiteral("dc:title"));
    if (title.isEmpty())
        title = ChildText(resource, QStringLiteral("dcterms:title"));
    facts.Volume = ValueText(resource, QStringLiteral("dcndl:volume"));
    facts.Title = TitleWithVolume(title, facts.Volume);
    // dc:creator as the book states it (「結城浩 著」); else the authority
    // names of its creators.
    facts.Author = NdlFields::JoinedChildTexts(resource, QStringLiteral("dc:creator"));
    if (facts.Author.isEmpty())
        facts.Author = NdlFields::AgentNames(resource, QStringLiteral("dcterms:creator"));
    // The publisher proper comes first, a distributor (発売) after it.
    facts.Publisher = NdlFields::FirstAgentName(resource, QStringLiteral("dcterms:publisher"));
    facts.Edition = ValueText(resource, QStringLiteral("dcndl:edition"));
    facts.Series = ValueText(resource, QStringLiteral("dcndl:seriesTitle"));
    facts.Amount = PriceDigits(ChildText(resource, QStringLiteral("dcndl:price")));
    facts.PublicationDate = NormalizePublicationDate(ChildText(resource, QStringLiteral("dcterms:date")));
    if (facts.PublicationDate.isEmpty())
        facts.PublicationDate = NormalizePublicationDate(ChildText(resource, QStringLiteral("dcterms:issued")));
    facts.DetailPageUrl = PageOf(resource.attribute(QStringLiteral("rdf:about")));
    return facts;
}

// One record's RDF. NDL describes the book in one BibResource and lists the
// copies of other libraries in a second one of the same address.
TNdlSruRecord ReadRecord(const QDomElement& rdf)
{
    TNdlSruRecord record;
    bool described = false;
    for (QDomElement resource = rdf.firstChildElement(QStringLiteral("dcndl:BibResource")); !resource.isNull();
         resource = resource.nextSiblingElement(QStringLiteral("dcndl:BibResource"))) {
        AddIsbns(resource, record.isbn13s);
        const TBookFacts facts = FactsOf(resource);
        if (!described && !facts.Title.isEmpty()) {
            record.facts = facts;
            described = true;
        }
    }
    return record;
}

TNdlSruRecord ReadRecordData(const QDomElement& recordData)
{
    // recordPacking=xml: the RDF as elements; recordPacking=string: as the
    // text of recordData, a document of its own.
    QDomElement rdf = recordData.firstChildElement();
    QDomDocument packed;
    if (rdf.isNull()) {
        packed = ParseUntrustedXml(recordData.text());
        rdf = packed.documentElement();
    }
    if (rdf.tagName() != u"rdf:RDF")
        throw XmlError(QStringLiteral("A record of NDL Search's SRU answer is not in the dcndl schema."));
    return ReadRecord(rdf);
}

bool SaysNoHit(const QString& message)
{
    // NDL's text for an empty result, also seen misspelt.
    return message.contains(QStringLiteral("Record does not exist"), Qt::CaseInsensitive)
           || message.contains(QStringLiteral("Record does not exit"), Qt::CaseInsensitive);
}

} // namespace

TNdlSruAnswer ParseNdlSruAnswer(const QString& xml)
{
    const QDomDocument document = ParseUntrustedXml(xml);
    const QDomElement response = document.documentElement();
    if (!HasLocalName(response, u"searchRetrieveResponse"))
        throw XmlError(QStringLiteral("The answer of NDL Search is not an SRU search result."));

    TNdlSruAnswer answer;
    const QDomElement records = Child(response, u"records");
    for (const QDomElement& record : Children(records, u"record")) {
        const QDomElement recordData = Child(record, u"recordData");
        if (!recordData.isNull())
            answer.records.push_back(ReadRecordData(recordData));
    }
    const std::optional<qint64> numberOfRecords = Count(response, u"numberOfRecords");
    answer.nextRecordPosition = Count(response, u"nextRecordPosition").value_or(0);

    const QDomElement diagnostics = Child(response, u"diagnostics");
    if (answer.records.empty() && !diagnostics.isNull()) {
        answer.diagnostic = TrimBlanks(Child(Child(diagnostics, u"diagnostic"), u"message").text()).left(kMaxDiagnosticLength);
        answer.kind = SaysNoHit(answer.diagnostic) ? TNdlSruAnswer::TKind::NoHit : TNdlSruAnswer::TKind::Refused;
        return answer;
    }
    if (!numberOfRecords && answer.records.empty())
        throw XmlError(QStringLiteral("NDL Search's SRU answer holds neither records nor a count of them."));
    answer.numberOfRecords = numberOfRecords.value_or(qint64(answer.records.size()));
    return answer;
}
