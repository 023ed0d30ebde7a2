#include "search/search_front_end.h"
#include "support/numbered_isbn.h"
#include "support/search_driver_fixture.h"

#include <gtest/gtest.h>

namespace {

const QString kMitaka = QStringLiteral("三鷹市立図書館");
const QString kMatsue = QStringLiteral("松江市立図書館");
const QString kError = QStringLiteral("エラー");
constexpr int kIsbns = 5;
constexpr int kColumns = 7; // ISBN, four book columns, two libraries

// Keyless searches of five books in two libraries, with the network there
// or not.
class NetworkDown : public SearchDriverFixture
{
protected:
    void Search()
    {
        Prepare({kMitaka, kMatsue}, /*withKey=*/false, SearchEnvironment::kOpenBdSource);
        QStringList isbns;
        for (int i = 1; i <= kIsbns; ++i)
            isbns.append(NumberedIsbn(i));
        driver->ActionIsbnFindExecute(isbns);
        ASSERT_TRUE(Finished());
    }
};

} // namespace

TEST_F(NetworkDown, NoHostReachedIsOneMessageAndEveryCellAnError)
{
    env.RefuseEveryConnection();
    Search();

    ASSERT_EQ(frontEnd.errors.size(), 1) << frontEnd.errors.join(u'\n').toStdString();
    EXPECT_TRUE(frontEnd.errors.first().startsWith(TSearchFrontEnd::kNetworkDown)) << frontEnd.errors.first().toStdString();
    // The first failure is named: which source, and how it failed.
    EXPECT_TRUE(frontEnd.errors.first().contains(QStringLiteral("接続できません ("))) << frontEnd.errors.first().toStdString();
    EXPECT_EQ(driver->FailedLookups(), kIsbns * 3);
    for (int row = 1; row <= kIsbns; ++row) {
        for (int column = 1; column < kColumns; ++column)
            EXPECT_EQ(table.GetCellText(column, row), kError) << column << "," << row;
    }
}

TEST_F(NetworkDown, ASourceThatAnswersKeepsTheBoxOfEachLibrary)
{
    // openBD answers (it knows none of the books), the catalogues are gone.
    env.catalogue(CatalogueKind::Mitaka).RefuseConnections();
    env.catalogue(CatalogueKind::Matsue).RefuseConnections();
    Search();

    ASSERT_EQ(frontEnd.errors.size(), 2) << frontEnd.errors.join(u'\n').toStdString();
    for (const QString& error : std::as_const(frontEnd.errors))
        EXPECT_FALSE(error.startsWith(TSearchFrontEnd::kNetworkDown)) << error.toStdString();
    QStringList libraries = frontEnd.libraries;
    libraries.sort();
    EXPECT_EQ(libraries, (QStringList{kMitaka, kMatsue}));
    EXPECT_EQ(driver->FailedLookups(), kIsbns * 2);
    EXPECT_EQ(table.GetCellText(5, 1), kError);
    EXPECT_NE(table.GetCellText(1, 1), kError);
}
