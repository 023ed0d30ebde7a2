#pragma once

#include "results/library_answer.h"

#include <QList>
#include <QString>

// The buildings' statuses of a library's answer as the cache keeps them in
// one text column: a JSON array of [building, status] pairs, in their order.
// No buildings are the empty text.
QString BranchesToText(const QList<TBranchStatus>& branches);

// Reads such a text back. The file may have been changed by anything: a text
// that is not such an array gives no buildings, and an entry of another
// shape is left out.
QList<TBranchStatus> BranchesFromText(const QString& text);
