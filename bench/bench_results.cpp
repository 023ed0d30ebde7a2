// Deliveries into the results table: the indexed table against a table that
// scans every row for every delivery, recomputing keys on each comparison.
// A table of N rows with 8 selected libraries receives 8·N library results
// in random order, interleaved with N/10 bookseller batches of 10 records.
// Both run in this process on the same deliveries; the ratio is printed.
//
// Then the row filter on 50,000 rows whose 8 libraries answered through
// Calil: each kind, and a title typed one character after another, against
// the goal of 50 ms each.

#include "config/app_config.h"
#include "libraries/library_list.h"
#include "results/csv_writer.h"
#include "results/results_table.h"
#include "results/row_filter.h"
#include "books/isbn.h"
#include "util/text_trim.h"
#include "support/bench_rows.h"
#include "support/bench_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <variant>
#include <vector>

namespace {

constexpr int kLibraries = 8;

struct LibraryDelivery
{
    QString isbn;
    QString result;
    QString library;
};
using AmazonBatch = std::vector<TBookData>;
using Delivery = std::variant<LibraryDelivery, AmazonBatch>;

// The straightforward table: every delivery visits the rows from the top.
class LinearScanTable final
{
public:
    void SetIsbnList(const QStringList& isbns)
    {
        books_.assign(size_t(isbns.size()), TBookData());
        for (qsizetype i = 0; i < isbns.size(); ++i)
            books_[size_t(i)].Isbn = isbns[i];
    }

    void SetAmazonData(const AmazonBatch& batch)
    {
        for (const TBookData& delivered : batch) {
            const QString key = Isbn13ToIsbn10(delivered.GetNormalizedIsbn());
            for (TBookData& book : books_) {
                if (Isbn13ToIsbn10(book.GetNormalizedIsbn()) != key)
                    continue;
                book.Title = delivered.Title + u' ';
                book.Amount = delivered.Amount + u' ';
                book.SalesRank = delivered.SalesRank + u' ';
                book.PublicationDate = delivered.PublicationDate + u' ';
                book.DetailPageUrl = delivered.DetailPageUrl;
            }
        }
    }

    void SetLibraryResult(const QString& isbn, const QString& result, const QString& library)
    {
        const QString key = Isbn13ToIsbn10(isbn);
        for (TBookData& book : books_) {
            if (Isbn13ToIsbn10(book.GetNormalizedIsbn()) == key) {
                book.LibraryResults.insert(library, TLibraryAnswer::FromSearchResult(result));
                return;
            }
        }
    }

    const std::vector<TBookData>& Books() const { return books_; }

private:
    std::vector<TBookData> books_;
};

// N distinct ISBN-13s of the 978 prefix, and their ISBN-10 search keys.
struct Isbns
{
    QStringList isbn13;
    QStringList keys;
};

Isbns MakeIsbns(int count, std::mt19937& random)
{
    Isbns isbns;
    QSet<QString> seen;
    std::uniform_int_distribution<int> body(0, 999'999'999);
    while (isbns.keys.size() < count) {
        const QString isbn13 = QStringLiteral("978%1").arg(body(random), 9, 10, QLatin1Char('0')) + u'0';
        const QString key = Isbn13ToIsbn10(isbn13);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        isbns.isbn13.append(isbn13);
        isbns.keys.append(key);
    }
    return isbns;
}

std::vector<Delivery> MakeDeliveries(const Isbns& isbns, const QStringList& libraries, std::mt19937& random)
{
    const qsizetype count = isbns.keys.size();
    std::vector<Delivery> deliveries;
    std::bernoulli_distribution held(0.3);
    for (qsizetype i = 0; i < count; ++i) {
        for (const QString& library : libraries) {
            const QString result = held(random)
                ? QStringLiteral("http://opac.example/%1/%2").arg(libraries.indexOf(library)).arg(isbns.keys[i])
                : QString();
            deliveries.emplace_back(LibraryDelivery{isbns.keys[i], result, library});
        }
    }
    // The bookseller answers in batches of ten keys, taken in memo order;
    // half of its records carry the ISBN-13.
    for (qsizetype first = 0; first < count; first += 10) {
        AmazonBatch batch;
        for (qsizetype i = first; i < std::min(first + 10, count); ++i) {
            TBookData record;
            record.Isbn = i % 2 ? isbns.isbn13[i] : isbns.keys[i];
            record.Title = QStringLiteral("書名 %1").arg(i);
            record.Amount = QString::number(100 + i % 5000);
            record.PublicationDate = QStringLiteral("20%1-%2").arg(10 + i % 14).arg(1 + i % 12, 2, 10, QLatin1Char('0'));
            record.SalesRank = QString::number(1 + i * 7 % 100000);
            record.DetailPageUrl = QStringLiteral("http://amazon.example/dp/%1").arg(isbns.keys[i]);
            batch.push_back(record);
        }
        deliveries.emplace_back(std::move(batch));
    }
    std::shuffle(deliveries.begin(), deliveries.end(), random);
    return deliveries;
}

template <typename Table>
Timing Deliver(Table& table, const std::vector<Delivery>& deliveries)
{
    return Measure([&] {
        for (const Delivery& delivery : deliveries) {
            if (const auto* library = std::get_if<LibraryDelivery>(&delivery))
                table.SetLibraryResult(library->isbn, library->result, library->library);
            else
                table.SetAmazonData(std::get<AmazonBatch>(delivery));
        }
    });
}

// Returns false when the two tables disagree.
bool Run(int count, bool withLinearScan, TAppConfig& config)
{
    std::mt19937 random(20240601u + unsigned(count));
    const Isbns isbns = MakeIsbns(count, random);
    const std::vector<Delivery> deliveries = MakeDeliveries(isbns, config.GetLibraryNames(), random);

    TResultsTable indexed;
    indexed.SetConfig(config);
    indexed.UpdateColumns();
    const Timing list = Measure([&] { indexed.SetIsbnList(isbns.keys); });
    const Timing indexedTime = Deliver(indexed, deliveries);

    std::printf("N = %d: %zu deliveries (%d library results, %d bookseller batches of 10)\n", count,
                deliveries.size(), kLibraries * count, (count + 9) / 10);
    std::printf("  indexed table:     %9.1f ms wall, %9.1f ms CPU   (new list with its index: %.1f ms CPU)\n",
                indexedTime.wallMs, indexedTime.cpuMs, list.cpuMs);

    bool same = true;
    if (withLinearScan) {
        LinearScanTable linear;
        linear.SetIsbnList(isbns.keys);
        const Timing linearTime = Deliver(linear, deliveries);
        same = linear.Books() == indexed.Books();
        std::printf("  linear-scan table: %9.1f ms wall, %9.1f ms CPU\n", linearTime.wallMs, linearTime.cpuMs);
        std::printf("  linear / indexed:  %9.0f x wall,  %9.0f x CPU%s\n", linearTime.wallMs / indexedTime.wallMs,
                    linearTime.cpuMs / indexedTime.cpuMs, same ? "" : "   THE TABLES DIFFER");
    }

    const Timing amount = Measure([&] { indexed.SortByAmount(); });
    const Timing date = Measure([&] { indexed.SortByPublicationDate(); });
    const Timing rank = Measure([&] { indexed.SortBySalesRank(); });
    QByteArray csv;
    const Timing csvTime = Measure([&] { csv = CsvBytesOf(indexed); });
    std::printf("  CPU ms of the sorts by amount %.1f, date %.1f, rank %.1f; of the CSV bytes %.1f (%lld bytes)\n",
                amount.cpuMs, date.cpuMs, rank.cpuMs, csvTime.cpuMs, static_cast<long long>(csv.size()));
    return same;
}

// The best of several runs: what the filter costs, not what else the
// machine did meanwhile.
template <typename Operation>
Timing Best(int runs, Operation operation)
{
    Timing best{1e300, 1e300};
    for (int run = 0; run < runs; ++run) {
        const Timing timing = Measure(operation);
        best.wallMs = std::min(best.wallMs, timing.wallMs);
        best.cpuMs = std::min(best.cpuMs, timing.cpuMs);
    }
    return best;
}

constexpr double kFilterGoalMs = 50;

void PrintFilter(const char* what, const Timing& timing, size_t shown)
{
    std::printf("  %-34s %7.2f ms wall, %7.2f ms CPU, %6zu rows   goal <= %.0f ms: %s\n", what, timing.wallMs,
                timing.cpuMs, shown, kFilterGoalMs, timing.wallMs <= kFilterGoalMs ? "met" : "MISSED");
}

// A table of `count` rows whose libraries all answered through Calil: a
// status per building's best, not held, or a failure; titles and authors
// from a small stock of words, as a reader's list has them.
void RunFilters(int count, TAppConfig& config)
{
    std::mt19937 random(20261209u);
    const Isbns isbns = MakeIsbns(count, random);
    const QStringList libraries = config.GetLibraryNames();

    TResultsTable table;
    table.SetConfig(config);
    table.UpdateColumns();
    table.SetLibrariesWithLendingStatus(libraries);
    FillAnsweredRows(table, isbns.keys, libraries, random);

    std::printf("Row filter, N = %d rows x %lld libraries through Calil (best of 5 runs):\n", count,
                static_cast<long long>(libraries.size()));
    std::vector<qsizetype> shown;
    for (const TRowKind kind : kRowKinds) {
        const Timing timing = Best(5, [&] { shown = ShownRows(table, TRowFilter{kind, QString()}); });
        PrintFilter(qPrintable(QStringLiteral("kind %1 (%2)").arg(RowKindWord(kind), RowKindCaption(kind))), timing,
                    shown.size());
    }
    TRowKindCounts counts;
    const Timing counting = Best(5, [&] { counts = CountRowKinds(table); });
    PrintFilter("counts of every kind", counting, size_t(counts.matching));

    // A title typed character by character, then with a kind; an ISBN typed
    // with hyphens.
    const QString title = TrimBlanks(table.Books()[size_t(count / 3)].Title);
    for (qsizetype typed = 1; typed <= 4; ++typed) {
        const QString text = title.left(typed);
        const Timing timing = Best(5, [&] { shown = ShownRows(table, TRowFilter{std::nullopt, text}); });
        PrintFilter(qPrintable(QStringLiteral("text \"%1\"").arg(text)), timing, shown.size());
    }
    const Timing withKind =
        Best(5, [&] { shown = ShownRows(table, TRowFilter{TRowKind::AvailableNow, title.left(4)}); });
    PrintFilter(qPrintable(QStringLiteral("text \"%1\" and kind available").arg(title.left(4))), withKind, shown.size());
    const Timing countsWithText = Best(5, [&] { counts = CountRowKinds(table, title.left(2)); });
    PrintFilter(qPrintable(QStringLiteral("counts of every kind, text \"%1\"").arg(title.left(2))), countsWithText,
                size_t(counts.matching));
    const QString isbn13 = Isbn10ToIsbn13(isbns.keys[count / 2]);
    const QString hyphenated = isbn13.left(3) + u'-' + isbn13.mid(3, 1) + u'-' + isbn13.mid(4, 4);
    const Timing byIsbn = Best(5, [&] { shown = ShownRows(table, TRowFilter{std::nullopt, hyphenated}); });
    PrintFilter(qPrintable(QStringLiteral("text \"%1\" (ISBN)").arg(hyphenated)), byIsbn, shown.size());

    const Timing sort = Measure([&] { table.SortByAvailability(); });
    std::printf("  CPU ms of the sort by 借りられる所 %.1f\n", sort.cpuMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TAppConfig config;
    const QStringList libraries = config.GetLibraryList()->GetNameMap().keys();
    if (libraries.size() != kLibraries) {
        std::fprintf(stderr, "expected %d libraries, found %lld\n", kLibraries, static_cast<long long>(libraries.size()));
        return 1;
    }
    config.SetLibraryNames(libraries);

    // Sizes from the command line, or the two of the goals. Beyond 10,000
    // rows the linear scan would take many minutes; only the indexed table.
    QList<int> counts;
    for (const QString& argument : app.arguments().mid(1))
        counts.append(argument.toInt());
    if (counts.isEmpty())
        counts = {2'000, 50'000};
    bool same = true;
    for (const int count : counts)
        same = Run(count, count <= 10'000, config) && same;
    RunFilters(50'000, config);
    return same ? 0 : 1;
}
