/*
 * Checks that the main form, shown with a settings path in an empty temp folder, keeps its whole
 * frame inside the available area of its screen. The frame test also prints that area. The second
 * test reruns this same test binary, filtered to the frame test alone, on an offscreen screen
 * described by a JSON file and scaled by QT_SCALE_FACTOR, and matches the printed size. The third
 * test calls PlaceOnScreen directly with fixed frame margins.
 */
#include "gui/form_main.h"
#include "gui/window_placement.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Must match the gtest name of the frame test below, since the child run selects it by this
// filter.
const char* const kFrameTest = "WindowOnScreen.TheFrameLiesWithinTheFreeAreaOfItsScreen";

// This test program again, with only the test above, on an offscreen screen
// of the given size and at the given scale; says what it printed.
QString RunFrameTestOn(int width, int height, const QByteArray& scale)
{
    TempFolder folder;
    folder.write(QStringLiteral("screen.json"),
                 QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform reads its screen list from this file, so the child sees one screen of
    // exactly the requested size.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + folder.file(QStringLiteral("screen.json")));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    child.setProcessEnvironment(environment);
    // Merged channels put gtest's summary and the printed free area into one output for the checks
    // below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(kFrameTest)});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 also comes from a filter that matches nothing, so this line shows the one
    // test really ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    return output;
}

} // namespace

TEST(WindowOnScreen, TheFrameLiesWithinTheFreeAreaOfItsScreen)
{
    TempFolder folder;
    TFormMain form(folder.file(QStringLiteral("quillmoor.ini")));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    // The parent run reads this line from the child's output to learn the logical free area.
    std::cout << "free area " << available.width() << "x" << available.height() << std::endl;
    EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                           << "x" << frame.height();
}

TEST(WindowOnScreen, FitsAtOneAndAHalfTimesAndOnASmallScreen)
{
    // 1280 x 900 at 150 %: 853 x 600 to lay the window out in.
    EXPECT_TRUE(RunFrameTestOn(1280, 900, "1.5").contains(QStringLiteral("free area 853x600")));
    // At scale 1 the free area is the whole screen, here 640 x 480.
    EXPECT_TRUE(RunFrameTestOn(640, 480, "1").contains(QStringLiteral("free area 640x480")));
}

TEST(WindowOnScreen, AScreenSmallerThanTheLeastSizeGetsTheTopLeftCorner)
{
    // These are the left, top, right and bottom frame sizes. In the first case the framed window
    // is 604 x 662, which leaves (1000 - 604) / 2 = 198 on the left and (900 - 662) / 2 = 119 on
    // top. The client area then starts 2 and 20 further in.
    const QMargins frame(2, 20, 2, 2);
    // Room enough: the designed size, in the middle.
    EXPECT_EQ(PlaceOnScreen({600, 640}, {300, 400}, frame, {0, 0, 1000, 900}), QRect(198 + 2, 119 + 20, 600, 640));
    // Too little even for the least size.
    EXPECT_EQ(PlaceOnScreen({600, 640}, {300, 400}, frame, {10, 30, 250, 300}), QRect(10 + 2, 30 + 20, 300, 400));
}
