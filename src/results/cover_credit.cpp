/*
 * Maps a known cover source to the credit line naming it; any other source gets an empty text.
 */
#include "results/cover_credit.h"

QString CoverCreditLine(const QString& coverSource)
{
    if (coverSource == kCoverFromOpenBd)
        return QStringLiteral("書影: openBD");
    if (coverSource == kCoverFromNdl)
        return QStringLiteral("書影: 国立国会図書館サーチ");
    return QString();
}
