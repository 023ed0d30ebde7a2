#pragma once

#include "support/fake_ndl.h"

#include <QByteArray>
#include <QList>
#include <QString>

// NDL Search's SRU answers as the fake renders them.

// One page of a search result: these books as dcndl records from
// `firstPosition` on, `total` records in all, the next page at
// `nextPosition` (0: none); each record as XML or as escaped text.
QByteArray FakeSruRecords(const QList<FakeNdlBook>& page, qint64 firstPosition, qint64 total, qint64 nextPosition,
                          bool packedAsXml);

// An answer that holds only a diagnostic with this message, as NDL sends it
// for no hit and for a refused query.
QByteArray FakeSruDiagnostic(const QString& message);

// The ISBN as a catalogue prints it: 4-00-310101-4, 978-4-00-310101-8.
QString FakeHyphenatedIsbn(const QString& isbn);
