#pragma once

#include "config/app_config.h"
#include "results/results_table.h"
#include "search/search_driver.h"
#include "support/recording_front_end.h"
#include "support/search_environment.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

// Searches through the driver against the fakes, as the window runs them:
// the settings, the results table, a front end that records what the user
// would see, and the driver, made anew for each search's settings.
class SearchDriverFixture : public ::testing::Test
{
protected:
    SearchEnvironment env;
    TAppConfig config;
    TResultsTable table;
    RecordingFrontEnd frontEnd;
    std::unique_ptr<TSearchDriver> driver; // last: goes first

    // Loads settings choosing these libraries (see
    // SearchEnvironment::WriteSettings), sets the table's columns by them
    // and makes the driver.
    void Prepare(const QStringList& libraries, bool withKey = true, const QString& extra = QString())
    {
        env.LoadSettings(config, libraries, withKey, extra);
        table.SetConfig(config);
        table.UpdateColumns();
        driver = std::make_unique<TSearchDriver>(config, table, frontEnd);
    }
    // Whether the search ended within the time.
    bool Finished(int timeoutMs = 15000)
    {
        return WaitUntil([this] { return !driver->IsSearching(); }, timeoutMs);
    }
};
