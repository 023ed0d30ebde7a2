#include "config/settings_location.h"
#include "gui/form_main.h"
#include "gui/quillmoor_application.h"
#include "gui/window_command_line.h"
#include "util/error.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// The program speaks Japanese whatever the user's locale: so do Qt's own
// dialogs (the save dialog, the buttons of message boxes) where Qt's
// translations are installed.
void InstallJapaneseQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// Before the application object exists, so that --help and --version need
// no display.
QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    const TWindowOptions options = ParseWindowOptions(ArgumentsOf(argc, argv));
    if (!options.usageError.isEmpty()) {
        std::fprintf(stderr, "quillmoor: %s\n%s", options.usageError.toUtf8().constData(),
                     WindowShortUsage().toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::fputs(WindowUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", WindowVersion().toUtf8().constData());
        return 0;
    }

    TQuillmoorApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmoor"));
    // No display name: the desktop would append it to every dialog's title.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmoor.svg")));
    QApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    InstallJapaneseQtTranslations(app);
    try {
        const QString executable = QCoreApplication::applicationFilePath();
        const bool greet = OffersGettingStartedAtStart(options, executable);
        TFormMain window(options.configFile.isEmpty() ? DefaultSettingsPath(executable) : options.configFile);
        if (greet)
            window.OfferGettingStartedWhenShown();
        window.show();
        QApplication::exec();
    } catch (const QuillmoorError& error) {
        TQuillmoorApplication::ShowError(error);
    } catch (const std::exception& error) {
        TQuillmoorApplication::ShowException(QString::fromUtf8(error.what()));
    }
    // The program ends with status 0, also after a start-up error it showed.
    return 0;
}
