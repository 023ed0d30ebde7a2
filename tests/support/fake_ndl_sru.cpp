/*
 * Renders NDL Search's SRU searchRetrieve answers with QXmlStreamWriter: either a page of dcndl
 * records or a single diagnostic. It also supplies the hyphenated ISBN form that both the SRU and
 * the OpenSearch answers print. WriteRecord builds one RDF record, and FakeSruRecords wraps each
 * book on a page in an SRU record. Each record goes either inline as XML or, through RecordAsText,
 * as the same record written to a string and escaped as text. Nothing here keeps state; each
 * function writes only into the writer or buffer it is given or creates.
 */
#include "support/fake_ndl_sru.h"

#include "support/fake_openbd.h"

#include <QXmlStreamWriter>

namespace {

const QString kSrw = QStringLiteral("http://www.loc.gov/zing/srw/");
const QString kDiagnostic = QStringLiteral("http://www.loc.gov/zing/srw/diagnostic/");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kDcndl = QStringLiteral("http://ndl.go.jp/dcndl/terms/");
const QString kDcterms = QStringLiteral("http://purl.org/dc/terms/");
const QString kFoaf = QStringLiteral("http://xmlns.com/foaf/0.1/");
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kRdfs = QStringLiteral("http://www.w3.org/2000/01/rdf-schema#");

// Wraps the value in an rdf:Description with an rdf:value child. The record uses this nested form
// for title, volume and series, while edition and creator are plain text elements.
void WriteValue(QXmlStreamWriter& xml, const QString& ns, const QString& name, const QString& value)
{
    xml.writeStartElement(ns, name);
    xml.writeStartElement(kRdf, QStringLiteral("Description"));
    xml.writeTextElement(kRdf, QStringLiteral("value"), value);
    xml.writeEndElement();
    xml.writeEndElement();
}

// One record in the dcndl schema, as NDL writes it: the administrative
// part, the book, and a second description of the same address that lists
// other libraries' copies.
void WriteRecord(QXmlStreamWriter& xml, const FakeNdlBook& book)
{
    const QString page = FakeNdl::RecordUrl(FakeIsbn13(book.isbn));
    // Declared before rdf:RDF is opened, so the declarations land on that element. The record
    // therefore carries its own prefixes, which the text packing needs since it is written by a
    // fresh writer.
    xml.writeNamespace(kRdf, QStringLiteral("rdf"));
    xml.writeNamespace(kRdfs, QStringLiteral("rdfs"));
    xml.writeNamespace(kDc, QStringLiteral("dc"));
    xml.writeNamespace(kDcterms, QStringLiteral("dcterms"));
    xml.writeNamespace(kDcndl, QStringLiteral("dcndl"));
    xml.writeNamespace(kFoaf, QStringLiteral("foaf"));
    // Three parts follow under rdf:RDF: the admin resource pointing at page#material, the book
    // under that same address, and a second BibResource at that address that points to another
    // library's record.
    xml.writeStartElement(kRdf, QStringLiteral("RDF"));

    xml.writeStartElement(kDcndl, QStringLiteral("BibAdminResource"));
    xml.writeAttribute(kRdf, QStringLiteral("about"), page);
    xml.writeTextElement(kDcndl, QStringLiteral("catalogingStatus"), QStringLiteral("C7"));
    xml.writeEmptyElement(kDcndl, QStringLiteral("record"));
    xml.writeAttribute(kRdf, QStringLiteral("resource"), page + QStringLiteral("#material"));
    xml.writeEndElement();

    xml.writeStartElement(kDcndl, QStringLiteral("BibResource"));
    xml.writeAttribute(kRdf, QStringLiteral("about"), page + QStringLiteral("#material"));
    xml.writeStartElement(kDcterms, QStringLiteral("identifier"));
    xml.writeAttribute(kRdf, QStringLiteral("datatype"), QStringLiteral("http://ndl.go.jp/dcndl/terms/JPNO"));
    xml.writeCharacters(QStringLiteral("21000000"));
    xml.writeEndElement();
    xml.writeStartElement(kDcterms, QStringLiteral("identifier"));
    xml.writeAttribute(kRdf, QStringLiteral("datatype"), QStringLiteral("http://ndl.go.jp/dcndl/terms/ISBN"));
    xml.writeCharacters(FakeHyphenatedIsbn(book.isbn));
    xml.writeEndElement();
    // Joins title and volume with ". ", so 坊っちゃん and 上 give "坊っちゃん. 上". The dc:title below holds
    // the title alone, which is the text a work search matches.
    xml.writeTextElement(kDcterms, QStringLiteral("title"),
                         book.volume.isEmpty() ? book.title : book.title + QStringLiteral(". ") + book.volume);
    WriteValue(xml, kDc, QStringLiteral("title"), book.title);
    if (!book.volume.isEmpty())
        WriteValue(xml, kDcndl, QStringLiteral("volume"), book.volume);
    if (!book.edition.isEmpty())
        xml.writeTextElement(kDcndl, QStringLiteral("edition"), book.edition);
    if (!book.series.isEmpty())
        WriteValue(xml, kDcndl, QStringLiteral("seriesTitle"), book.series);
    // An empty creator is written as 夏目漱石 著, the same default SruAnswerFor matches work searches
    // against.
    xml.writeTextElement(kDc, QStringLiteral("creator"),
                         book.creator.isEmpty() ? QStringLiteral("夏目漱石 著") : book.creator);
    xml.writeStartElement(kDcterms, QStringLiteral("publisher"));
    xml.writeStartElement(kFoaf, QStringLiteral("Agent"));
    xml.writeTextElement(kFoaf, QStringLiteral("name"),
                         book.publisher.isEmpty() ? QStringLiteral("架空書房") : book.publisher);
    xml.writeEndElement();
    xml.writeEndElement();
    // dcterms:date gets the fuller date and dcterms:issued the year, swapped relative to the
    // OpenSearch item. Each is left out when empty.
    if (!book.issued.isEmpty())
        xml.writeTextElement(kDcterms, QStringLiteral("date"), book.issued);
    if (!book.date.isEmpty()) {
        xml.writeStartElement(kDcterms, QStringLiteral("issued"));
        xml.writeAttribute(kRdf, QStringLiteral("datatype"), QStringLiteral("http://purl.org/dc/terms/W3CDTF"));
        xml.writeCharacters(book.date);
        xml.writeEndElement();
    }
    if (!book.price.isEmpty())
        xml.writeTextElement(kDcndl, QStringLiteral("price"), book.price);
    xml.writeEmptyElement(kRdfs, QStringLiteral("seeAlso"));
    xml.writeAttribute(kRdf, QStringLiteral("resource"), page);
    xml.writeEndElement();

    xml.writeStartElement(kDcndl, QStringLiteral("BibResource"));
    xml.writeAttribute(kRdf, QStringLiteral("about"), page + QStringLiteral("#material"));
    xml.writeEmptyElement(kDcndl, QStringLiteral("record"));
    xml.writeAttribute(kRdf, QStringLiteral("resource"),
                       QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000001-I0000000001#item"));
    xml.writeEndElement();

    xml.writeEndElement(); // rdf:RDF
}

QString RecordAsText(const FakeNdlBook& book)
{
    QString text;
    // No start-document call, so the text is the bare rdf:RDF element without an XML declaration.
    // FakeSruRecords then escapes it with writeCharacters, turning each < into &lt;.
    QXmlStreamWriter xml(&text);
    WriteRecord(xml, book);
    return text;
}

} // namespace

// Hyphens are removed first, so an already hyphenated ISBN is regrouped the same way. The groups
// have fixed widths: 9784003101018 becomes 978-4-00-310101-8 and 4003101014 becomes 4-00-310101-4.
// Any other length comes back unchanged, hyphens included.
QString FakeHyphenatedIsbn(const QString& isbn)
{
    QString digits = isbn;
    digits.remove(u'-');
    if (digits.size() == 13)
        return QStringList{digits.left(3), digits.mid(3, 1), digits.mid(4, 2), digits.mid(6, 6), digits.mid(12)}.join(u'-');
    if (digits.size() == 10)
        return QStringList{digits.left(1), digits.mid(1, 2), digits.mid(3, 6), digits.mid(9)}.join(u'-');
    return isbn;
}

QByteArray FakeSruRecords(const QList<FakeNdlBook>& page, qint64 firstPosition, qint64 total, qint64 nextPosition,
                          bool packedAsXml)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(kSrw);
    xml.writeStartElement(kSrw, QStringLiteral("searchRetrieveResponse"));
    xml.writeTextElement(kSrw, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeTextElement(kSrw, QStringLiteral("numberOfRecords"), QString::number(total));
    // Written even when 0, which is how the caller marks the last page.
    xml.writeTextElement(kSrw, QStringLiteral("nextRecordPosition"), QString::number(nextPosition));
    xml.writeStartElement(kSrw, QStringLiteral("records"));
    // Positions count on from firstPosition, so a page starting at 3 with two books numbers them 3
    // and 4.
    qint64 position = firstPosition;
    for (const FakeNdlBook& book : page) {
        xml.writeStartElement(kSrw, QStringLiteral("record"));
        xml.writeTextElement(kSrw, QStringLiteral("recordSchema"), QStringLiteral("dcndl"));
        // Any packing other than "xml" in the request is labelled "string" here.
        xml.writeTextElement(kSrw, QStringLiteral("recordPacking"),
                             packedAsXml ? QStringLiteral("xml") : QStringLiteral("string"));
        xml.writeStartElement(kSrw, QStringLiteral("recordData"));
        if (packedAsXml)
            WriteRecord(xml, book);
        else
            xml.writeCharacters(RecordAsText(book));
        xml.writeEndElement();
        xml.writeTextElement(kSrw, QStringLiteral("recordPosition"), QString::number(position++));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // records
    xml.writeEndElement(); // searchRetrieveResponse
    xml.writeEndDocument();
    return body;
}

QByteArray FakeSruDiagnostic(const QString& message)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(kSrw);
    // Holds no numberOfRecords or records element, only the diagnostic, whatever the message.
    xml.writeStartElement(kSrw, QStringLiteral("searchRetrieveResponse"));
    xml.writeStartElement(kSrw, QStringLiteral("diagnostics"));
    // Switching the default namespace here puts diagnostic and its children in the diagnostic
    // namespace, while searchRetrieveResponse and diagnostics stay in SRW's.
    xml.writeDefaultNamespace(kDiagnostic);
    xml.writeStartElement(kDiagnostic, QStringLiteral("diagnostic"));
    xml.writeTextElement(kDiagnostic, QStringLiteral("uri"), QStringLiteral("info:srw/diagnostic/1/1"));
    xml.writeTextElement(kDiagnostic, QStringLiteral("details"), QStringLiteral("An error occurred"));
    xml.writeTextElement(kDiagnostic, QStringLiteral("message"), message);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}
