/*
 * Fills orvbase with a generated history. It prepares the database, derives history options from
 * the station's lamps, days and last day, and optionally overrides the tests per lamp. The history
 * goes through a StationLoader, which finish() completes before the indexes are optionally
 * created.
 */
#include "generated_station.h"

#include <gtest/gtest.h>

#include "schema.h"
#include "station_history.h"
#include "station_loader.h"
#include "test_server.h"

namespace orv::test {

void loadGeneratedStation(const GeneratedStation& station) {
    MysqlConnection server = connectAsRoot();
    try {
        gen::prepareDatabase(server, schema::kDatabaseName, gen::Preparation::RecreateAny);
        gen::StationLoader loader(server);
        gen::HistoryOptions history =
            gen::defaultHistoryOptions(station.lamps, station.days, gen::Day(station.lastDay));
        history.testsPerLamp = station.testsPerLamp.value_or(history.testsPerLamp);
        gen::generateHistory(history, loader);
        loader.finish();
        if (station.indexed) {
            gen::createIndexes(server);
        }
    } catch (const gen::ServerError& error) {
        // A server error from any step is a fatal test failure showing its number and text. FAIL
        // returns only from this function, not from the calling test.
        FAIL() << "loading a generated station: " << error.number() << " " << error.what();
    }
}

}  // namespace orv::test
