#pragma once

#include <QString>

#include <optional>

// Texts that many records hold alike (library names, lending statuses,
// buildings, the start of a catalogue's record addresses, failure reasons),
// kept once for the whole program and named by a number, so that a record
// holds four bytes where it would hold a string of its own. A text once
// kept stays until the program ends; there are at most kCapacity of them,
// and a text beyond those is kept by whoever holds it (Keep says so).
namespace SharedTexts {

constexpr quint32 kCapacity = 1u << 14;

// The number of the text, kept now if it was not yet; nothing when the
// stock is full. Any thread; the texts a thread asked for last are found
// without a lock.
std::optional<quint32> Keep(QStringView text);
// A number Keep gave. Any thread.
const QString& At(quint32 number);

} // namespace SharedTexts
