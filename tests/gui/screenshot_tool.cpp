#include "books/isbn.h"
#include "gui/filter_bar.h"
#include "gui/form_main.h"
#include "gui/grid_books.h"
#include "pacing/service_clock.h"
#include "search/search_driver.h"
#include "support/calil_environment.h"
#include "support/fake_covers.h"
#include "support/wait_until.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kShinagawa = QStringLiteral("品川区立図書館");
const QString kChofu = QStringLiteral("調布市立中央図書館");
const QString kKokoro = QStringLiteral("4101010137");

// A cover with the book's title on it, as the fake thumbnail server hands it out.
QByteArray CoverPicture(const QString& title)
{
    QImage cover(160, 224, QImage::Format_RGB32);
    cover.fill(QColor(40, 70, 120));
    QPainter painter(&cover);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(cover.rect().adjusted(12, 24, -12, -24), Qt::AlignHCenter | Qt::TextWordWrap, title);
    painter.end();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    cover.save(&png, "PNG");
    return png.data();
}

// Statuses of several kinds across three libraries asked through Calil: on
// the shelf, out, reserved, to read in the library, and held nowhere.
void HoldBooks(FakeCalil& calil)
{
    const QString mitaka = QStringLiteral("Tokyo_Mitaka");
    const QString shinagawa = QStringLiteral("Tokyo_Shinagawa");
    const QString chofu = QStringLiteral("Tokyo_Chofu");
    const auto record = [](const QString& system, const QString& isbn) {
        return QStringLiteral("https://opac.example/%1/%2").arg(system, isbn);
    };
    calil.Hold(kKokoro, mitaka, record(mitaka, kKokoro),
               {{QStringLiteral("本館"), QStringLiteral("貸出可")}, {QStringLiteral("三鷹駅前"), QStringLiteral("貸出中")}});
    calil.Hold(kKokoro, shinagawa, record(shinagawa, kKokoro), {{QStringLiteral("大崎"), QStringLiteral("貸出中")}});
    calil.Hold(kKokoro, chofu, record(chofu, kKokoro), {{QStringLiteral("中央"), QStringLiteral("予約中")}});
    const QString botchan = QStringLiteral("4003101014");
    calil.Hold(botchan, mitaka, record(mitaka, botchan), {{QStringLiteral("本館"), QStringLiteral("貸出中")}});
    calil.Hold(botchan, shinagawa, record(shinagawa, botchan), {{QStringLiteral("大崎"), QStringLiteral("貸出可")}});
    calil.Hold(botchan, chofu, record(chofu, botchan), {{QStringLiteral("中央"), QStringLiteral("貸出可")}});
    const QString tom = QStringLiteral("4873115655");
    calil.Hold(tom, shinagawa, record(shinagawa, tom), {{QStringLiteral("品川"), QStringLiteral("館内のみ")}});
    const QString web = QStringLiteral("4774142379");
    calil.Hold(web, mitaka, record(mitaka, web), {{QStringLiteral("本館"), QStringLiteral("予約中")}});
}

} // namespace

// Not part of the suite (disabled): scripts/screenshot runs it under Xvfb to
// picture the main window after a search against the fake servers, written
// to the PNG named by QUILLMOOR_SCREENSHOT: Calil's statuses with the summary
// column, the filter bar with its count, and the book's pane with a cover.
TEST(Screenshot, DISABLED_MainWindowAfterASearch)
{
    const QString output = qEnvironmentVariable("QUILLMOOR_SCREENSHOT");
    ASSERT_FALSE(output.isEmpty()) << "QUILLMOOR_SCREENSHOT names the PNG to write";

    CalilEnvironment env;
    FakeCovers covers;
    covers.Serve(Isbn13Form(kKokoro), CoverPicture(QStringLiteral("こころ")));
    env.search().bookseller().AddBooks(FakeBookseller::SampleBooks());
    env.search().bookseller().AddBook({QStringLiteral("4774142379"), QStringLiteral("Webを支える技術"),
                                       QStringLiteral("2618"), QStringLiteral("2010-05-08"), QStringLiteral("3456"),
                                       QString()});
    HoldBooks(env.calil());
    // The covers come from the fake thumbnail server, not from the fake NDL.
    const QString settings = env.WriteSettings({kMitaka, kShinagawa, kChofu}, true,
                                               QStringLiteral("Tokyo_Chofu:東京都:") + kChofu);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray text = file.readAll().replace("NDL=" + env.search().ndl().baseUrl().toUtf8(),
                                                   "NDL=" + covers.baseUrl().toUtf8());
    file.resize(0);
    file.write(text);
    file.close();

    TFormMain form(settings);
    form.SearchDriver().SetServiceClock(TServiceClock::Accelerated(50));
    form.resize(1080, 760);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.MemoIsbn->setPlainText(QStringLiteral("978-4-10-101013-7\n4-00-310101-4\n4061313592\n"
                                               "ISBN4-87311-565-5\n4000000020\n4-7741-4237-9"));
    form.ActionIsbnFind->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchDriver().IsSearching(); }, 60000));
    form.FilterBar->ComboKind->setCurrentIndex(form.FilterBar->ComboKind->findText(QStringLiteral("どこかにある")));
    form.GridBooks->setFocus();
    form.GridBooks->SetCurrentCell(form.GridBooks->Table().FirstLibraryColumn(), 1);
    ASSERT_TRUE(WaitUntil([&] { return covers.requestCount(Isbn13Form(kKokoro)) > 0; }));
    QTest::qWait(300);
    ASSERT_TRUE(form.grab().save(output, "PNG"));
}
