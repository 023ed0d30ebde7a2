#pragma once

#include "bookdata/book_facts.h"

#include <QString>
#include <QStringList>

#include <vector>

// One bibliographic record of NDL Search's SRU answer (dcndl schema).
struct TNdlSruRecord
{
    // Its ISBN identifiers as ISBN-13: a record may carry an ISBN-10 and an
    // ISBN-13 of the same book, hyphenated.
    QStringList isbn13s;
    TBookFacts facts;
};

// What an SRU searchRetrieve answer says.
struct TNdlSruAnswer
{
    enum class TKind {
        Records, // a search result, perhaps one page of it, perhaps empty
        NoHit,   // the diagnostic NDL answers when nothing matches
        Refused, // any other diagnostic: the query was not accepted
    };

    TKind kind = TKind::Records;
    // The diagnostic's message, for NoHit and Refused.
    QString diagnostic;
    // How many records the search found in all, over every page.
    qint64 numberOfRecords = 0;
    // Where the next page starts (startRecord); 0 when the service names none.
    qint64 nextRecordPosition = 0;
    // The records of this page, in the order sent.
    std::vector<TNdlSruRecord> records;
};

// Reads NDL Search's answer to an SRU searchRetrieve with recordSchema=dcndl,
// the records either as XML (recordPacking=xml) or each as escaped text
// (recordPacking=string). Of a record: the title (dc:title's value, else
// dcterms:title) with its volume, the price (dcndl:price), the date
// (dcterms:date, else dcterms:issued), the record's NDL page (the
// BibResource's address without its fragment, when it is a web address),
// the authors (every dc:creator, else the creators' names), the first
// publisher, the volume, edition and series.
// NDL answers HTTP 200 also for no hit and for a refused query, with a
// diagnostic that only its message tells apart. Every document, the answer
// and each record in it, is bounded like all XML from the network (see
// ParseUntrustedXml); one that is not well-formed, not bounded, or no SRU
// answer raises XmlError.
TNdlSruAnswer ParseNdlSruAnswer(const QString& xml);
