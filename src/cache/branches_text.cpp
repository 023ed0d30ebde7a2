/*
 * Stores a list of branch statuses as one text, a compact JSON array of [Building, Status] pairs,
 * and reads it back. An empty list is an empty text.
 */
#include "cache/branches_text.h"

#include <QJsonArray>
#include <QJsonDocument>

QString BranchesToText(const QList<TBranchStatus>& branches)
{
    if (branches.isEmpty())
        return QString();
    QJsonArray pairs;
    for (const TBranchStatus& branch : branches)
        pairs.append(QJsonArray{branch.Building, branch.Status});
    return QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
}

QList<TBranchStatus> BranchesFromText(const QString& text)
{
    QList<TBranchStatus> branches;
    if (text.isEmpty())
        return branches;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON array reads as no entries, and any pair that is not two strings is
    // skipped.
    for (const QJsonValue& entry : document.array()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() == 2 && pair[0].isString() && pair[1].isString())
            branches.append({pair[0].toString(), pair[1].toString()});
    }
    return branches;
}
