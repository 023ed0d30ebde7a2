#pragma once

#include <QDomElement>
#include <QString>

// Reading the fields of NDL Search's records, in its OpenSearch and SRU
// answers alike. Both are read without namespace processing: NDL writes the
// usual prefixes (dc:, dcterms:, dcndl:, rdf:), and a field is found by its
// name as written.
namespace NdlFields {

// The trimmed text of the first child element of that name; empty when
// missing or absurdly long (longer texts are not a title but garbage, or
// worse).
QString ChildText(const QDomElement& parent, const QString& name);

// The text of a field that may stand plain or as an RDF description
// (<dcndl:volume><rdf:Description><rdf:value>上</rdf:value>...): its value.
QString ValueText(const QDomElement& parent, const QString& name);

// The texts of every child element of that name, each bounded as
// ChildText's, the empty ones left out, joined with 「、」: the authors of a
// book written by several.
QString JoinedChildTexts(const QDomElement& parent, const QString& name);

// The name of the agent a field names (<dcterms:publisher><foaf:Agent>
// <foaf:name>講談社</foaf:name>...), for every such field, joined as above;
// or of the first such field alone.
QString AgentNames(const QDomElement& parent, const QString& name);
QString FirstAgentName(const QDomElement& parent, const QString& name);

// The text when it is a web address (http or https with a host), else empty:
// what the grid opens must never be a script or a file.
QString WebAddress(const QString& text);

} // namespace NdlFields
