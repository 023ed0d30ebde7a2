// Reading lists: a ブクログ export of 50,000 lines (Shift_JIS), a 10 MB web
// page of books as a shop or reading site writes it (UTF-8), and a 10 MB
// page of nothing but books, each read whole into its ISBNs, against
// reading the same bytes with the program's decoder alone (detection and
// decoding). The goal: the whole import takes at most three times as long.
// BM_ReadText_* is the part after decoding.
#include "lists/reading_list_import.h"
#include "util/code_page.h"
#include "util/string_utility.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBooklogLines = 50000;
constexpr qsizetype kPageBytes = 10 * 1000 * 1000;
constexpr double kGoal = 3.0;

// The ISBN-13 of the n-th made-up book: 978-4-, nine digits of n, its check digit.
QString Isbn13Of(int n)
{
    const QString body = QStringLiteral("9784%1").arg(n % 100000000, 8, 10, QChar(u'0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 == 0 ? 1 : 3) * (body[i].unicode() - u'0');
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

// The same book's ISBN-10.
QString Isbn10Of(const QString& isbn13)
{
    const QString body = isbn13.mid(3, 9);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * (body[i].unicode() - u'0');
    const int check = (11 - sum % 11) % 11;
    return body + (check == 10 ? QChar(u'X') : QChar(u'0' + check));
}

// As readers' exports look: mostly books, some e-books, and now and then a
// review with commas, quotes and line breaks.
QByteArray BooklogExport()
{
    QString text;
    for (int line = 0; line < kBooklogLines; ++line) {
        const bool ebook = line % 10 == 9;
        const QString isbn = ebook ? QString() : Isbn13Of(line);
        const QString item = ebook ? QStringLiteral("B0%1").arg(line, 8, 10, QChar(u'0')) : Isbn10Of(isbn);
        const QString review = line % 4 == 0 ? QStringLiteral("\"面白かった、\"\"特に\"\"後半。\r\nまた読みたい\"")
                                             : QString();
        text += QStringLiteral("1,%1,%2,-,4,読み終わった,%3,小説 文庫,,2023-04-01 21:10:00,2023-04-10 00:00:00,"
                               "吾輩は猫である %4,夏目漱石,新潮社,2003,文学,%5,693\r\n")
                    .arg(item, isbn, review)
                    .arg(line)
                    .arg(200 + line % 300);
    }
    return EncodeCodePage(text, kCodePageShiftJis);
}

// The link of the n-th book, on one of three sites.
QString LinkOf(int n, const QString& isbn)
{
    switch (n % 3) {
    case 0: return QStringLiteral("https://www.amazon.co.jp/dp/%1/ref=sr_1_%2").arg(Isbn10Of(isbn)).arg(n % 48);
    case 1: return QStringLiteral("https://calil.jp/book/%1").arg(isbn);
    default: return QStringLiteral("https://www.hanmoto.com/bd/isbn/%1").arg(isbn);
    }
}

// A page of `items` until it is 10 MB, closed.
QByteArray PageOf(const QByteArray& head, const std::function<QByteArray(int)>& item)
{
    QByteArray page = head;
    for (int n = 0; page.size() < kPageBytes; ++n)
        page += item(n);
    return page + "</ul></body></html>\n";
}

const QByteArray kHead = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>読みたい本</title>"
                         "<style>.item{margin:4px 0 8px 12px}</style></head><body><ul class=\"books\">\n";

// A shop's or a reading site's list as browsers save it: each book with
// its cover, links, rating, price and date in the markup around them.
QByteArray BookPage()
{
    return PageOf(kHead, [](int n) {
        const QString isbn = Isbn13Of(n);
        return QStringLiteral(
                   "<li class=\"item s-result-item\" data-id=\"%1\" data-index=\"%2\">"
                   "<div class=\"cover\"><img src=\"https://images.example.net/covers/%3/%4.jpg?w=120&amp;q=80\" "
                   "srcset=\"https://images.example.net/covers/%3/%4.jpg?w=240&amp;q=80 2x\" width=\"120\" height=\"170\" "
                   "alt=\"吾輩は猫である（第%5巻）の表紙\" loading=\"lazy\"></div>"
                   "<div class=\"body\"><h3 class=\"title\"><a href=\"%6\">吾輩は猫である（第%5巻）</a></h3>"
                   "<p class=\"author\"><a href=\"/author/natsume-soseki?page=%7\">夏目漱石</a> 著</p>"
                   "<p class=\"rating\" title=\"5つ星のうち4.%8\"><span class=\"stars stars-4-5\"></span>"
                   "<a href=\"/reviews?item=%1#reviews\">%9件のレビュー</a></p>"
                   "<p class=\"price\">定価 1,320円（税込）<span class=\"point\">13ポイント（1%）</span></p>"
                   "<p class=\"date\">発売日 2023年04月%10日</p><p class=\"isbn\">ISBN %4</p>"
                   "<form class=\"cart\" method=\"post\" action=\"/cart/add\"><input type=\"hidden\" name=\"item\" "
                   "value=\"%1\"><input type=\"hidden\" name=\"token\" value=\"a8f3c2e1d4b5\">"
                   "<button type=\"submit\" class=\"button button-primary\">カートに入れる</button></form></div></li>\n")
            .arg(n)
            .arg(n % 60)
            .arg(isbn.right(3))
            .arg(isbn)
            .arg(n % 20 + 1)
            .arg(LinkOf(n, isbn))
            .arg(n % 7 + 1)
            .arg(n % 10)
            .arg(n % 500)
            .arg(n % 28 + 1, 2, 10, QChar(u'0'))
            .toUtf8();
    });
}

// The worst case: nothing but books, each with a link and its ISBN.
QByteArray DenseBookPage()
{
    return PageOf(kHead, [](int n) {
        const QString isbn = Isbn13Of(n);
        return QStringLiteral("<li><a href=\"%1\">吾輩は猫である（第%2巻）</a> 夏目漱石 1,320円 ISBN %3</li>\n")
            .arg(LinkOf(n, isbn))
            .arg(n % 20 + 1)
            .arg(isbn)
            .toUtf8();
    });
}

const QByteArray& Booklog()
{
    static const QByteArray bytes = BooklogExport();
    return bytes;
}

const QByteArray& Page()
{
    static const QByteArray bytes = BookPage();
    return bytes;
}

const QByteArray& DensePage()
{
    static const QByteArray bytes = DenseBookPage();
    return bytes;
}

void Decode(benchmark::State& state, const QByteArray* bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TStringUtility::ToUnicodeDetect(*bytes).size());
    state.SetBytesProcessed(state.iterations() * bytes->size());
}

void Import(benchmark::State& state, const QByteArray* bytes)
{
    qsizetype books = 0;
    for (auto _ : state) {
        const TImportedList list = ImportReadingList(*bytes, QStringLiteral("bench"));
        books = list.isbns.size();
        benchmark::DoNotOptimize(books);
    }
    state.counters["books"] = double(books);
    state.SetBytesProcessed(state.iterations() * bytes->size());
}

// The import after decoding: reading the text for its books.
void ReadText(benchmark::State& state, const QByteArray* bytes)
{
    const QString text = TStringUtility::ToUnicodeDetect(*bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportReadingListText(text, QStringLiteral("bench")).isbns.size());
    state.SetBytesProcessed(state.iterations() * bytes->size());
}

// The console report, and each benchmark's time for the ratios: CPU time,
// which others' work on the machine disturbs least.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void PrintRatio(const char* name) const
    {
        const auto decode = seconds_.find(std::string("BM_Decode_") + name);
        const auto import = seconds_.find(std::string("BM_Import_") + name);
        if (decode == seconds_.end() || import == seconds_.end() || decode->second <= 0)
            return;
        const double ratio = import->second / decode->second;
        std::printf("%-8s import %8.2f ms, decoder alone %8.2f ms: ratio %.2f (goal <= %.0f) %s\n", name,
                    import->second * 1e3, decode->second * 1e3, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("ブクログ export: %d lines, %lld bytes; page: %lld bytes; page of nothing but books: %lld bytes\n",
                kBooklogLines, static_cast<long long>(Booklog().size()), static_cast<long long>(Page().size()),
                static_cast<long long>(DensePage().size()));
    benchmark::RegisterBenchmark("BM_Decode_Booklog", Decode, &Booklog())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Import_Booklog", Import, &Booklog())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReadText_Booklog", ReadText, &Booklog())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Decode_Html", Decode, &Page())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Import_Html", Import, &Page())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReadText_Html", ReadText, &Page())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Decode_Dense", Decode, &DensePage())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Import_Dense", Import, &DensePage())->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Booklog");
    reporter.PrintRatio("Html");
    reporter.PrintRatio("Dense");
    benchmark::Shutdown();
    return 0;
}
