#include "config/endpoints.h"
#include "covers/cover_address.h"
#include "covers/cover_fetcher.h"
#include "covers/cover_folder.h"
#include "results/book_data.h"
#include "support/fake_covers.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kBotchan13 = QStringLiteral("9784003101018");
const QString kKokoro13 = QStringLiteral("9784101010137");

// What begins as a PNG file does; the fetcher never unpacks it.
QByteArray PngBytes(int size)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    bytes.append(QByteArray(size - bytes.size(), 'p'));
    return bytes;
}

void Age(const QString& fileName, int hours)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * hours),
                                 QFileDevice::FileModificationTime));
}

// Every delivery of a fetcher, in order.
struct Deliveries
{
    explicit Deliveries(TCoverFetcher& fetcher)
    {
        QObject::connect(&fetcher, &TCoverFetcher::Delivered, &fetcher,
                         [this](const QString& url, const QByteArray& bytes) { got.append({url, bytes}); });
    }
    QList<std::pair<QString, QByteArray>> got;
};

} // namespace

TEST(CoverAddress, IsNdlsThumbnailOfTheIsbn13UnderTheSettingsEndpoint)
{
    TEndpoints endpoints;
    TBookData book;
    book.Isbn = QStringLiteral("4-00-310101-4");
    EXPECT_EQ(CoverAddressOf(book, endpoints),
              (TCoverAddress{QStringLiteral("https://ndlsearch.ndl.go.jp/thumbnail/9784003101018.jpg"),
                             TCoverSource::Ndl}));
    endpoints.SetOverride(TEndpoints::kNdlKey, QStringLiteral("http://127.0.0.1:8/ndl/"));
    EXPECT_EQ(CoverAddressOf(book, endpoints).url, QStringLiteral("http://127.0.0.1:8/ndl/thumbnail/9784003101018.jpg"));
    book.Isbn = QStringLiteral("not an isbn");
    EXPECT_TRUE(CoverAddressOf(book, endpoints).IsEmpty());

    EXPECT_EQ(CoverCreditOf(TCoverSource::Ndl), QStringLiteral("書影: 国立国会図書館サーチ"));
    EXPECT_EQ(CoverCreditOf(TCoverSource::OpenBd), QStringLiteral("書影: openBD"));
}

TEST(CoverFolder, KeepsNoPictureOverItsSizeAndDropsTheLeastRecentlyUsedBeyondTheCap)
{
    TempFolder temp;
    const TCoverFolder folder(temp.file(QStringLiteral("covers")), 3000);
    const QString a = QStringLiteral("http://a/1.jpg"), b = QStringLiteral("http://b/1.jpg"),
                  c = QStringLiteral("http://c/1.jpg"), d = QStringLiteral("http://d/1.jpg");
    folder.Write(a, PngBytes(1000));
    folder.Write(b, PngBytes(1000));
    folder.Write(c, PngBytes(1000));
    Age(folder.FileOf(a), 3);
    Age(folder.FileOf(b), 2);
    Age(folder.FileOf(c), 1);
    // Seen again: the oldest file now is b's.
    ASSERT_EQ(folder.Read(a), PngBytes(1000));
    folder.Write(d, PngBytes(1000));
    EXPECT_TRUE(folder.Read(a).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.FileOf(b)));
    EXPECT_TRUE(folder.Read(c).has_value());
    EXPECT_TRUE(folder.Read(d).has_value());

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
    const QStringList marks = QDir(temp.file(QStringLiteral("covers"))).entryList(QDir::Files);
    ASSERT_EQ(marks.size(), 1);
    Age(temp.file(QStringLiteral("covers/") + marks[0]), TCoverFolder::kMissingKeptForHours + 1);
    EXPECT_FALSE(folder.IsKnownMissing(url));

    // A page where a picture should be: not shown, and gone.
    temp.write(QStringLiteral("covers/") + QFileInfo(folder.FileOf(url)).fileName(), "<html>oops</html>");
    EXPECT_FALSE(folder.Read(url).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder.FileOf(url)));
}

TEST(CoverFetcher, ANewRequestSupersedesAStalledOneWhichIsNeverDelivered)
{
    FakeCovers covers;
    covers.Stall(kKokoro13);
    covers.Serve(kBotchan13, PngBytes(200));
    TempFolder temp;
    TCoverFetcher fetcher(temp.file(QStringLiteral("covers")));
    Deliveries deliveries(fetcher);

    fetcher.Request(covers.UrlOf(kKokoro13), {});
    ASSERT_TRUE(WaitUntil([&] { return covers.requestCount(kKokoro13) == 1; }));
    fetcher.Request(covers.UrlOf(kBotchan13), {});
    ASSERT_TRUE(WaitUntil([&] { return !deliveries.got.isEmpty(); }));
    // Anything still on its way would have come by now.
    WaitUntil([] { return false; }, 100);
    ASSERT_EQ(deliveries.got.size(), 1);
    EXPECT_EQ(deliveries.got[0].first, covers.UrlOf(kBotchan13));
    EXPECT_EQ(deliveries.got[0].second, PngBytes(200));
    EXPECT_EQ(TCoverFolder(temp.file(QStringLiteral("covers"))).Read(covers.UrlOf(kBotchan13)), PngBytes(200));
}

TEST(CoverFetcher, AsksNoAddressButHttpAndA404OnlyOnce)
{
    TempFolder temp;
    temp.write(QStringLiteral("cover.png"), PngBytes(100));
    FakeCovers covers;
    TCoverFetcher fetcher(temp.file(QStringLiteral("covers")));
    Deliveries deliveries(fetcher);

    const QString local = QUrl::fromLocalFile(temp.file(QStringLiteral("cover.png"))).toString();
    fetcher.Request(local, {});
    ASSERT_TRUE(WaitUntil([&] { return deliveries.got.size() == 1; }));
    EXPECT_EQ(deliveries.got[0], std::make_pair(local, QByteArray()));

    for (int time = 1; time <= 2; ++time) {
        fetcher.Request(covers.UrlOf(kKokoro13), {});
        ASSERT_TRUE(WaitUntil([&] { return deliveries.got.size() == 1 + time; }));
        EXPECT_EQ(deliveries.got.back(), std::make_pair(covers.UrlOf(kKokoro13), QByteArray()));
    }
    EXPECT_EQ(covers.requestCount(kKokoro13), 1);
}
