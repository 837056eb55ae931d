/*
 * Fills store tables from JSON files, taking each file name once. The loop over the seeds skips
 * names already noted in demo_seeds; for the others, one transaction holds both the inserted rows
 * and the note, so neither is stored without the other. A StoreError ends the loop: seeds
 * committed earlier stay, and the failed one is tried again at the next call.
 */
#include "tools/demoservice/SeedLoader.h"
#include "tools/demoservice/ServiceLog.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"

namespace demoservice {
namespace {

// {"file": "voices/x.amr"}: the bytes of that file beside the seed file, for a BLOB column.
// Only plain relative paths inside the seed folder are read.
std::optional<sys::Value> fileContents(const sys::Value& value,
                                       const std::filesystem::path& folder) {
    const auto entries = value.asDictionary();
    // Nullopt tells load to bind the value as it is, so an object with a second key beside "file"
    // ends up as JSON text.
    if (!entries || entries->size() != 1 || !entries->get("file").isString()) return std::nullopt;
    const std::filesystem::path relative(entries->get("file").asString());
    // Joining an absolute path to the folder would drop the folder, so it has to be refused before
    // the join below.
    if (relative.empty() || relative.is_absolute()) {
        throw StoreError("seed file reference is not a relative path: " + relative.string());
    }
    for (const auto& part : relative) {
        // Whole parts are compared: "a..b" passes, while "voices/../x.amr" is refused although it
        // would end inside the folder.
        if (part == "..") throw StoreError("seed file reference leaves the seed folder");
    }
    const auto bytes = sys::readFile(folder / relative);
    if (!bytes) throw StoreError("cannot read seed file reference " + relative.string());
    return sys::Value(*bytes);
}

}  // namespace

// Opens no transaction itself: if the third row throws, the first two stay inserted unless the
// caller holds one, as loadMissing does.
std::int64_t SeedLoader::load(Store& store, const std::string& table,
                              const std::filesystem::path& file) {
    const auto bytes = sys::readFile(file);
    if (!bytes) throw StoreError("cannot read seed file " + file.string());
    std::string error;
    const auto rows = sys::Json::decode(*bytes, &error);
    if (!rows || !rows->isArray()) {
        throw StoreError("seed file " + file.string() + " is not a JSON array " + error);
    }
    const std::vector<std::string> columns = store.columns(table);
    // SQLite lists no columns for a table it does not know, rather than failing.
    if (columns.empty()) throw StoreError("seed file " + file.string() + ": no table " + table);

    std::int64_t count = 0;
    for (const sys::Value& row : *rows->asArray()) {
        const auto entries = row.asDictionary();
        if (!entries || entries->empty()) {
            throw StoreError("seed file " + file.string() + ": every row must be an object");
        }
        // The three grow together, one entry per key: {"id": 1, "name": "x"} gives "id", "name" in
        // quotes, the marks ?, ? and two values. Rows may differ in their keys; a column left out
        // gets its default.
        std::string names;
        std::string marks;
        std::vector<sys::Value> values;
        for (const auto& [key, value] : *entries) {
            // Column names cannot be bound: only names the table has go into the statement.
            if (std::find(columns.begin(), columns.end(), key) == columns.end()) {
                throw StoreError("seed file " + file.string() + ": " + table + " has no column " +
                                 key);
            }
            names += (names.empty() ? "" : ", ") + quoteIdentifier(key);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(fileContents(value, file.parent_path()).value_or(value));
        }
        store.run(
            "INSERT INTO " + quoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")",
            values);
        ++count;
    }
    return count;
}

void SeedLoader::loadMissing(Store& store, const std::vector<SeedFile>& seeds,
                             const std::filesystem::path& folder, std::int64_t now) {
    store.execute(kSchema);
    for (const SeedFile& seed : seeds) {
        // The file name alone is the key, so a file edited after loading is not read again.
        if (store.queryOne("SELECT 1 FROM demo_seeds WHERE file = ?", {seed.fileName})) continue;
        Store::Transaction transaction(store);
        const std::int64_t count = load(store, seed.table, folder / seed.fileName);
        store.run("INSERT INTO demo_seeds (file, loaded_at) VALUES (?, ?)", {seed.fileName, now});
        transaction.commit();
        writeLog("seeded " + seed.table + " with " + std::to_string(count) + " rows from " +
                 seed.fileName);
    }
}

}  // namespace demoservice
