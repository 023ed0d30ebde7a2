#pragma once

#include <QString>

// Who a book's cover image comes from. Each source lets its images be shown
// on the condition that it is named, in its own words.
inline const QString kCoverFromOpenBd = QStringLiteral("openBD");
inline const QString kCoverFromNdl = QStringLiteral("NDL");

// The line that names the source under its cover: 「書影: openBD」,
// 「書影: 国立国会図書館サーチ」; empty for a source not known.
QString CoverCreditLine(const QString& coverSource);
