#pragma once

#include <QString>
#include <QStringList>

// The window's command line, read before any display is opened, so that
// --help and --version answer on a terminal without one.
struct TWindowOptions
{
    bool help = false;
    bool version = false;
    // The settings file named by --config; empty: the default places.
    QString configFile;
    // Set when the arguments cannot be used: what is wrong, for standard error.
    QString usageError;
};

// Reads the arguments, program name first. Qt's own options (-platform,
// -style, ...) are let through for the application object to take.
TWindowOptions ParseWindowOptions(const QStringList& arguments);

// The text of --help.
QString WindowUsage();
// Its first lines, shown after the error line when an option is not known.
QString WindowShortUsage();
// "quillmoor 0.3.7.0".
QString WindowVersion();

// Whether the window greets the reader with 「はじめに」 when it appears:
// only when no settings file was named and none lies where the program
// looks for one (beside the executable, or in the user's config folder).
bool OffersGettingStartedAtStart(const TWindowOptions& options, const QString& executablePath);
