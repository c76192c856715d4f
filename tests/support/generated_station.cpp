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
        gen::prepareDatabase(server, schema::kDatabaseName, gen::Preparation::Recreate);
        gen::StationLoader loader(server);
        gen::generateHistory(
            gen::defaultHistoryOptions(station.lamps, station.days, gen::Day(station.lastDay)),
            loader);
        loader.finish();
    } catch (const gen::ServerError& error) {
        FAIL() << "loading a generated station: " << error.number() << " " << error.what();
    }
}

}  // namespace orv::test
