#include "version_table.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct WindowRun
{
    int exitCode = -1; // -1: it crashed or did not end
    QString out;
    QString err;
};

// The real window program, as a terminal without a display runs it: no
// X or Wayland display and no platform chosen, so anything that opened a
// window would fail.
WindowRun RunWindowWithoutDisplay(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMOOR_WINDOW_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(WindowCommandLine, HelpAndVersionAnswerWithoutADisplayAndAnUnknownOptionIsAUsageError)
{
    const WindowRun version = RunWindowWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("quillmoor %1\n").arg(QStringLiteral(QUILLMOOR_VERSION_STRING)));

    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const WindowRun help = RunWindowWithoutDisplay({option});
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: quillmoor [--config FILE]\n"))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }

    // Also after a settings file, in either spelling; Qt's own options pass.
    const WindowRun named = RunWindowWithoutDisplay(
        {QStringLiteral("--config=x.ini"), QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--version")});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();

    const WindowRun unknown = RunWindowWithoutDisplay({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("frobnicate"))) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Usage: quillmoor"))) << unknown.err.toStdString();
}
