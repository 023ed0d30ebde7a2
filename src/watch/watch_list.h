#pragma once

#include <QString>
#include <QStringList>

// The books a reader has the program watch: a plain file, UTF-8, one ISBN a
// line, kept with the settings ($XDG_CONFIG_HOME/quillmoor/watch.txt) so
// that a run started by the system timer finds it without the window.
QString DefaultWatchListPath();

// The ISBNs of the file in their order, each once, as its lines hold them
// (hyphens and spaces allowed; a line that holds no valid ISBN is left out).
// A file that is missing is an empty list; one that cannot be read raises
// FileError.
QStringList ReadWatchList(const QString& path);

// Saves the list whole, atomically: a save cut short by a kill leaves the
// old list as it was. Raises FileError.
void WriteWatchList(const QString& path, const QStringList& isbns);

// Stops the watch: the list is removed. Nothing to remove is no error; a
// file that cannot be removed raises FileError.
void RemoveWatchList(const QString& path);
