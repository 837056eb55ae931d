#include "tools/demoservice/StoredFiles.h"

#include <algorithm>

namespace demoservice {

std::int64_t StoredFiles::keep(Store& store, std::string_view bytes) {
    store.run("INSERT INTO stored_files (size) VALUES (?)",
              {static_cast<std::int64_t>(bytes.size())});
    const std::int64_t file = store.lastInsertId();
    for (std::size_t at = 0, n = 0; at < bytes.size(); at += kPieceBytes, ++n) {
        const std::string_view piece = bytes.substr(at, kPieceBytes);
        store.run("INSERT INTO stored_file_pieces (file, n, bytes) VALUES (?, ?, ?)",
                  {file, static_cast<std::int64_t>(n),
                   sys::Value(sys::Data(piece.begin(), piece.end()))});
    }
    return file;
}

void StoredFiles::drop(Store& store, std::int64_t file) {
    store.run("DELETE FROM stored_files WHERE id = ?", {file});
}

void StoredFiles::moveBlobsIn(Store& store, std::string_view table) {
    const std::vector<std::string> columns = store.columns(table);
    const auto has = [&](std::string_view name) {
        return std::find(columns.begin(), columns.end(), name) != columns.end();
    };
    if (!has("bytes")) return;
    const std::string name = quoteIdentifier(table);
    Store::Transaction transaction(store);
    if (!has("file")) store.execute("ALTER TABLE " + name + " ADD COLUMN file INTEGER");
    // A row at a time: a store of many large files is never read into memory whole.
    for (std::int64_t last = 0;;) {
        const auto row =
            store.queryOne("SELECT rowid AS id, bytes FROM " + name +
                               " WHERE rowid > ? AND file IS NULL ORDER BY rowid LIMIT 1",
                           {last});
        if (!row) break;
        last = row->get("id").asInt();
        const sys::Data& bytes = row->get("bytes").asData();
        const std::int64_t file = keep(
            store, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        store.run("UPDATE " + name + " SET file = ? WHERE rowid = ?", {file, row->get("id")});
    }
    store.execute("ALTER TABLE " + name + " DROP COLUMN bytes");
    transaction.commit();
}

}  // namespace demoservice
