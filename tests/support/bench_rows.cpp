/*
 * Fills a results table with generated answered rows for the benchmarks: the ISBN list first, then
 * made-up book data for each ISBN, then one answer per ISBN and library drawn from a roll of 0 to
 * 19. All randomness comes from the caller's generator and is drawn in a fixed order, so one seed
 * gives one table.
 */
#include "support/bench_rows.h"

#include "results/lending_status.h"
#include "results/results_table.h"

#include <vector>

void FillAnsweredRows(TResultsTable& table, const QStringList& isbns, const QStringList& libraries,
                      std::mt19937& random)
{
    const QStringList words{QStringLiteral("猫"), QStringLiteral("銀河"), QStringLiteral("鉄道"), QStringLiteral("夜"),
                            QStringLiteral("海"), QStringLiteral("辺"), QStringLiteral("カフカ"), QStringLiteral("こころ"),
                            QStringLiteral("Python"), QStringLiteral("入門"), QStringLiteral("歴史"), QStringLiteral("物語")};
    const QStringList authors{QStringLiteral("夏目漱石"), QStringLiteral("宮沢賢治"), QStringLiteral("村上春樹"),
                              QStringLiteral("Guido van Rossum"), QStringLiteral("司馬遼太郎")};
    const QStringList statuses = LendingStatusOrder();
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> author(0, int(authors.size()) - 1);
    std::uniform_int_distribution<int> answer(0, 19);
    const int count = int(isbns.size());
    // Rows come from the ISBN list; book data and answers are then given by ISBN.
    table.SetIsbnList(isbns);
    std::vector<TBookData> books;
    for (int i = 0; i < count; ++i) {
        TBookData book;
        book.Isbn = isbns[i];
        // Three random words with の between the second and third, and the row number modulo 97:
        // row 100 ends in " 3".
        book.Title = words[word(random)] + words[word(random)] + QStringLiteral("の") + words[word(random)]
                     + QStringLiteral(" %1").arg(i % 97);
        book.Author = authors[author(random)];
        // Amounts run from 500 and repeat every 3000 rows: row 3500 gets 1000.
        book.Amount = QString::number(500 + i % 3000);
        books.push_back(book);
    }
    table.SetAmazonData(books);
    for (int i = 0; i < count; ++i) {
        for (const QString& library : libraries) {
            const int roll = answer(random);
            TLibraryAnswer given;
            // A roll below the number of lending statuses gives a held answer with that status;
            // roll 19 a failure; any other leaves the default answer.
            if (roll < int(statuses.size())) {
                // The link carries the row number only, so every library with a held answer in a
                // row gets the same link.
                given = TLibraryAnswer::FromSearchResult(QStringLiteral("https://opac.example/%1").arg(i));
                given.Status = statuses[roll];
            } else if (roll == 19) {
                given = TLibraryAnswer::Failure(QStringLiteral("HTTP 500"));
            }
            table.SetLibraryAnswer(isbns[i], given, library);
        }
    }
}
