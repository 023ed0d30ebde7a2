/*
 * Tests the on-disk cover folder and the cover fetcher. The folder keeps pictures under a byte cap
 * and evicts the least recently used file, refuses oversized and non-picture files, and remembers
 * missing covers for a limited number of hours. The fetcher answers a non-http address with empty
 * bytes. The tests age files by moving their modification time back instead of waiting, so
 * eviction order and expiry depend on that time alone.
 */
#include "covers/cover_fetcher.h"
#include "covers/cover_folder.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What begins as a PNG file does; the fetcher never unpacks it.
QByteArray PngBytes(int size)
{
    // The eight-byte PNG signature, padded with 'p' so the array is exactly size bytes: size 1000
    // gives 8 signature bytes plus 992 fillers.
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    bytes.append(QByteArray(size - bytes.size(), 'p'));
    return bytes;
}

// Moves the file's modification time to the given number of hours before now, so hours 3 means
// 10800 seconds back. The file must already exist because it is opened read-only. A failed ASSERT
// only leaves this helper, not the calling test.
void Age(const QString& fileName, int hours)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * hours),
                                 QFileDevice::FileModificationTime));
}

} // namespace

TEST(CoverFolder, KeepsNoPictureOverItsSizeAndDropsTheLeastRecentlyUsedBeyondTheCap)
{
    TempFolder temp;
    // A cap of 3000 bytes holds exactly three 1000-byte pictures, so a fourth write has to evict
    // one.
    const TCoverFolder folder(temp.file(QStringLiteral("covers")), 3000);
    const QString a = QStringLiteral("http://a/1.jpg"), b = QStringLiteral("http://b/1.jpg"),
                  c = QStringLiteral("http://c/1.jpg"), d = QStringLiteral("http://d/1.jpg");
    folder.Write(a, PngBytes(1000));
    folder.Write(b, PngBytes(1000));
    folder.Write(c, PngBytes(1000));
    // Ages of 3, 2 and 1 hours make a, b, c the least to most recent before a is read again.
    Age(folder.FileOf(a), 3);
    Age(folder.FileOf(b), 2);
    Age(folder.FileOf(c), 1);
    // Seen again: the oldest file now is b's.
    ASSERT_EQ(folder.Read(a), PngBytes(1000));
    // Four pictures would be 4000 bytes, over the 3000 cap, so the least recently used one, b's,
    // is expected to go.
    folder.Write(d, PngBytes(1000));
    EXPECT_TRUE(folder.Read(a).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.FileOf(b)));
    EXPECT_TRUE(folder.Read(c).has_value());
    EXPECT_TRUE(folder.Read(d).has_value());

    // One byte over the per-image limit: nothing is expected to be stored, even though the folder
    // now has room.
    folder.Write(b, PngBytes(int(TCoverFolder::kMaxImageBytes) + 1));
    EXPECT_FALSE(QFileInfo::exists(folder.FileOf(b)));
}

TEST(CoverFolder, AMissingCoverIsRememberedForADayAndADamagedFileIsNone)
{
    TempFolder temp;
    const TCoverFolder folder(temp.file(QStringLiteral("covers")));
    const QString url = QStringLiteral("http://a/1.jpg");
    EXPECT_FALSE(folder.IsKnownMissing(url));
    folder.RememberMissing(url);
    EXPECT_TRUE(folder.IsKnownMissing(url));
    // The missing mark is the only file in the folder, so its name is found without knowing how
    // the folder names marks.
    const QStringList marks = QDir(temp.file(QStringLiteral("covers"))).entryList(QDir::Files);
    ASSERT_EQ(marks.size(), 1);
    // One hour past the keep period, the mark counts as expired.
    Age(temp.file(QStringLiteral("covers/") + marks[0]), TCoverFolder::kMissingKeptForHours + 1);
    EXPECT_FALSE(folder.IsKnownMissing(url));

    // A page where a picture should be: not shown, and gone.
    temp.write(QStringLiteral("covers/") + QFileInfo(folder.FileOf(url)).fileName(), "<html>oops</html>");
    // Bytes without the PNG signature are not returned as a picture, and Read is expected to
    // delete the file as well.
    EXPECT_FALSE(folder.Read(url).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.FileOf(url)));
}

TEST(CoverFetcher, NeverAsksAnAddressThatIsNotHttp)
{
    TempFolder temp;
    temp.write(QStringLiteral("cover.png"), PngBytes(100));
    TCoverFetcher fetcher(temp.file(QStringLiteral("covers")));
    QList<std::pair<QString, QByteArray>> got;
    QObject::connect(&fetcher, &TCoverFetcher::Delivered, &fetcher,
                     [&](const QString& url, const QByteArray& bytes) { got.append({url, bytes}); });

    // A file: URL to a real picture, so an empty delivery can only mean the fetcher refused the
    // scheme and never read the file.
    const QString local = QUrl::fromLocalFile(temp.file(QStringLiteral("cover.png"))).toString();
    fetcher.Request(local, {});
    ASSERT_TRUE(WaitUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], std::make_pair(local, QByteArray()));
}
