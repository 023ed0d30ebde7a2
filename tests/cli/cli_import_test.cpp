/*
 * Tests --import, which takes ISBNs from an export file, a web page or plain text instead of a
 * memo of one ISBN per line. With --print-isbns the ISBNs found are printed in 13-digit form, one
 * per line, and nothing is searched. Without it, they are searched in the configured libraries
 * like a memo. A summary of how many were read goes to standard error unless --quiet is given.
 * WriteFile stores bytes in the test folder and returns the path for the command line.
 */
#include "cli/run_cli.h"
#include "support/search_environment.h"
#include "util/code_page.h"

#include <gtest/gtest.h>

namespace {

const QString kMatsue = QStringLiteral("松江市立図書館");

class CliImport : public ::testing::Test
{
protected:
    SearchEnvironment env;

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        env.folder().write(name, bytes);
        return env.folder().file(name);
    }
};

} // namespace

TEST_F(CliImport, PrintsTheBooksOfABooklogExportOrAPageWithoutSearching)
{
    // Three rows: a comment with doubled quotes, a comma and an embedded newline; an item code
    // with no ISBN, counted as an item without one; and a 10-digit ISBN, printed as 9784003101018.
    const QString booklog =
        QStringLiteral("1,4101010137,9784101010137,-,5,読み終わった,\"良い、\"\"本\"\"\n二行目\",,,2024-01-05 10:00:00,,"
                       "こころ,夏目漱石,新潮社,1952,,,400\r\n"
                       "1,B00ABCDEFG,,-,,積読,,,,2024-01-06 10:00:00,,電子版,誰か,誰か,2020,,,500\r\n"
                       "1,4003101014,,-,,積読,,,,2024-01-07 10:00:00,,坊っちゃん,夏目漱石,岩波書店,1929,,,300\r\n");
    // The bytes are Shift_JIS, so the importer must recognise the file's code page rather than
    // assume UTF-8.
    const QString file = WriteFile(QStringLiteral("booklog.csv"), EncodeCodePage(booklog, kCodePageShiftJis));
    const CliOutcome printed = RunCli({QStringLiteral("--import"), file, QStringLiteral("--print-isbns")});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.outText(), QStringLiteral("9784101010137\n9784003101018\n"));
    EXPECT_EQ(printed.err,
              QStringLiteral("quillmoor-cli: ブクログのCSVから 2 冊を読み込みました（重複 0、ISBNのない項目 1）\n"));

    // A link whose path holds a 10-digit ISBN and a hyphenated 979 ISBN in the text; both come out
    // as 13 digits in page order.
    const QByteArray page = "<html><a href=\"https://calil.jp/book/4003101014\">x</a> 979-1-234567-89-6</html>";
    const CliOutcome fromStdin =
        RunCli({QStringLiteral("--print-isbns"), QStringLiteral("--quiet"), QStringLiteral("--import=-")}, page);
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err.toStdString();
    EXPECT_EQ(fromStdin.outText(), QStringLiteral("9784003101018\n9791234567896\n"));
    EXPECT_TRUE(fromStdin.err.isEmpty());
}

TEST_F(CliImport, SearchesTheImportedBooksAndRefusesAListWithoutOne)
{
    env.catalogue(CatalogueKind::Matsue).Hold(QStringLiteral("4003101014"), {QStringLiteral("1234567")});
    const QString config = env.WriteSettings({kMatsue});
    // The hyphenated 13-digit form in running text stands for 4003101014, which the Matsue
    // catalogue holds, so its detail URL must reach the CSV.
    const QString list = WriteFile(QStringLiteral("list.txt"), "坊っちゃん ISBN 978-4-00-310101-8\n");
    const CliOutcome searched = RunCli({QStringLiteral("--config"), config, QStringLiteral("--no-amazon"),
                                        QStringLiteral("--no-cache"), QStringLiteral("--encoding"),
                                        QStringLiteral("utf-8"), QStringLiteral("--import"), list});
    EXPECT_EQ(searched.exitCode, 0) << searched.err.toStdString();
    EXPECT_TRUE(searched.outText().contains(env.catalogue(CatalogueKind::Matsue).DetailUrlFor(QStringLiteral("4003101014"))))
        << searched.outText().toStdString();
    EXPECT_TRUE(searched.err.contains(QStringLiteral("テキストから 1 冊を読み込みました"))) << searched.err.toStdString();

    // Hyphenated digits that are not an ISBN: nothing is found, the run ends with 1, and the
    // message names only the file name.
    const QString none = WriteFile(QStringLiteral("none.txt"), "電話 03-3456-7890\n");
    const CliOutcome refused = RunCli({QStringLiteral("--config"), config, QStringLiteral("--import"), none});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(refused.err, QStringLiteral("quillmoor-cli: ファイル「none.txt」にISBNが見つかりませんでした。\n"));

    // --print-isbns needs --import, and a second input after the imported list is also refused;
    // both end with status 2.
    const CliOutcome alone = RunCli({QStringLiteral("--print-isbns"), list});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.err.contains(QStringLiteral("詳しくは quillmoor-cli --help"))) << alone.err.toStdString();
    EXPECT_EQ(RunCli({QStringLiteral("--import"), list, list}).exitCode, 2);
}
