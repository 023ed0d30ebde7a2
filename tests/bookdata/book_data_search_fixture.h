#pragma once

// A keyless book-data search against the fakes of openBD and NDL Search,
// as a reader without the bookseller's key runs it.
#include "cache/lookup_cache.h"
#include "config/app_config.h"
#include "results/results_table.h"
#include "pacing/service_clock.h"
#include "search/search_driver.h"
#include "support/recording_front_end.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <optional>

inline const QString kKokoro = QStringLiteral("4101010137");   // openBD, with a price
inline const QString kBotchan = QStringLiteral("4003101014");  // openBD without a price; NDL with one
inline const QString kTom = QStringLiteral("4873115655");      // openBD, with a price
inline const QString kNdlOnly = QStringLiteral("4000000020");  // unknown to openBD; NDL knows it
inline const QString kNobody = QStringLiteral("4999999991");   // unknown to both
inline const QString kMatsue = QStringLiteral("松江市立図書館");
inline const QString kError = QStringLiteral("エラー");

class BookDataSearch : public ::testing::Test
{
protected:
    SearchEnvironment env;
    TAppConfig config;
    TResultsTable table;
    RecordingFrontEnd frontEnd;
    std::optional<TLookupCache> cache; // for the tests that remember answers
    std::unique_ptr<TSearchDriver> driver; // last: goes first

    void SetUp() override
    {
        env.openBd().AddBooks(FakeOpenBd::SampleBooks());
        env.ndl().AddBooks(FakeNdl::SampleBooks());
    }
    // The keyless source and no access key, as a reader without one has it.
    void Prepare(const QStringList& libraries = {}, const QString& bookDataLines = QString())
    {
        env.LoadSettings(config, libraries, /*withAccessKey=*/false, SearchEnvironment::kOpenBdSource + bookDataLines);
        table.SetConfig(config);
        table.UpdateColumns();
        driver = std::make_unique<TSearchDriver>(config, table, frontEnd);
    }
    // Time runs `factor` times as fast for the services' rules: paces and waits.
    void Prepare(double factor)
    {
        Prepare();
        driver->SetServiceClock(TServiceClock::Accelerated(factor));
    }
    bool Finished() { return WaitUntil([this] { return !driver->IsSearching(); }); }
    // The four book cells of a grid row.
    QStringList BookCells(int row) const
    {
        return {table.GetCellText(1, row), table.GetCellText(2, row), table.GetCellText(3, row),
                table.GetCellText(4, row)};
    }
};

