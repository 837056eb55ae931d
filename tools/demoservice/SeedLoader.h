#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/demoservice/ServiceDefinition.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// Fills tables from JSON seed files. A seed file is an array of objects whose keys are columns
// of its table; arrays and objects inside are stored as their JSON text, except an object
// {"file": "relative/path"}, which stores the bytes of that file beside the seed file (for
// BLOB columns: voice clips).
class SeedLoader {
public:
    // The table that remembers which seeds were loaded.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS demo_seeds (file TEXT PRIMARY KEY, loaded_at INTEGER)";

    // Loads every seed the store has not loaded yet, each in a transaction of its own.
    // Throws StoreError for an unreadable file, a key that is no column, or a row the table
    // refuses.
    static void loadMissing(Store& store, const std::vector<SeedFile>& seeds,
                            const std::filesystem::path& folder, std::int64_t now);
    // Inserts the rows of one file; returns how many.
    static std::int64_t load(Store& store, const std::string& table,
                             const std::filesystem::path& file);
};

}  // namespace demoservice
