#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QStringList>

// The order in which a JSON text writes the keys of its objects. QJsonObject
// sorts its keys, which loses what a service means by its order (Calil lists
// a system's buildings in its own order). Reads well-formed JSON (UTF-8);
// for each object that object keys alone lead to from the root, at most
// `maxDepth` keys deep, gives its keys in written order (a repeated key as
// often as written), under the path of keys that leads there (the root's is
// the empty list). Objects inside arrays are passed over. The text comes from
// the network: it never throws, and on anything that is not JSON, or nests
// deeper than kMaxJsonNesting, it gives what it read before.
inline constexpr int kMaxJsonNesting = 512;

using TJsonKeyOrders = QHash<QStringList, QStringList>;

TJsonKeyOrders JsonKeyOrders(QByteArrayView json, int maxDepth);
