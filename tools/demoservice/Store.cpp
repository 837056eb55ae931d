#include "tools/demoservice/Store.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/foundation/Json.h"
#include "tools/demoservice/ReadAhead.h"

namespace demoservice {
namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The errno of the last call that failed on the store's file and on its write-ahead log (0 for
// none): SQLite keeps it with each file, where the connection's own errno is gone by the time
// the statement fails.
std::pair<int, int> lastFileErrors(sqlite3* db) {
    int store = 0;
    int log = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &store);
    sqlite3_file* logFile = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &logFile) == SQLITE_OK &&
        logFile && logFile->pMethods) {
        logFile->pMethods->xFileControl(logFile, SQLITE_FCNTL_LAST_ERRNO, &log);
    }
    return {store, log};
}

// Whether the store failed for want of room: SQLite says so of a write cut short, but a write
// refused whole past the process's file size limit (EFBIG) or a quota comes back as an I/O
// error.
bool outOfRoom(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (code == SQLITE_FULL) return true;
    if (code != SQLITE_IOERR) return false;
    const auto [store, log] = lastFileErrors(db);
    for (const int cause : {store, log}) {
        if (cause == EFBIG || cause == ENOSPC || cause == EDQUOT) return true;
    }
    return false;
}

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db),
                     outOfRoom(db) ? StoreError::Cause::DiskFull : StoreError::Cause::Other);
}

Statement prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        fail(db, "prepare");
    }
    return Statement(raw);
}

void bindValue(sqlite3* db, sqlite3_stmt* statement, int index, const sys::Value& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
        case sys::Value::Type::None:
        case sys::Value::Type::Null:
            rc = sqlite3_bind_null(statement, index);
            break;
        case sys::Value::Type::Bool:
        case sys::Value::Type::Int:
            rc = sqlite3_bind_int64(statement, index, value.asInt());
            break;
        case sys::Value::Type::Double:
            rc = sqlite3_bind_double(statement, index, value.asDouble());
            break;
        case sys::Value::Type::String:
            rc = sqlite3_bind_text(statement, index, value.asString().data(),
                                   static_cast<int>(value.asString().size()), SQLITE_TRANSIENT);
            break;
        case sys::Value::Type::Data:
            rc = sqlite3_bind_blob(statement, index, value.asData().data(),
                                   static_cast<int>(value.asData().size()), SQLITE_TRANSIENT);
            break;
        case sys::Value::Type::Date:
            rc = sqlite3_bind_double(statement, index, value.asDate().secondsSince1970);
            break;
        case sys::Value::Type::Array:
        case sys::Value::Type::Dictionary: {
            const std::string json = sys::Json::encode(value);
            rc = sqlite3_bind_text(statement, index, json.data(), static_cast<int>(json.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) fail(db, "bind");
}

sys::Value columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return sys::Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return sys::Value(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return sys::Value(std::string(text, sqlite3_column_bytes(statement, column)));
        }
        case SQLITE_BLOB: {
            const auto* bytes =
                static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
            return sys::Value(sys::Data(bytes, bytes + sqlite3_column_bytes(statement, column)));
        }
        default:
            return sys::Value::null();
    }
}

}  // namespace

// A kept statement, reset and cleared of its bindings once the caller is done with it, however
// that ends; then the steps of a transaction it ended run.
struct Store::CachedStatement {
    Store& store;
    sqlite3_stmt* statement;
    CachedStatement(Store& owner, sqlite3_stmt* s) : store(owner), statement(s) {}
    ~CachedStatement() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        store.settle();
    }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    sqlite3_stmt* get() const { return statement; }
};

Store::Store(const std::filesystem::path& file, Access access) {
    // A reader's file reads ahead within a ReadAheadScope (a stored file's pages in order).
    const char* layer = access == Access::ReadOnly ? readAheadVfs() : nullptr;
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, layer) !=
        SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_commit_hook(
        db_,
        [](void* store) {
            static_cast<Store*>(store)->committing_ = true;
            return 0;
        },
        this);
    sqlite3_rollback_hook(
        db_, [](void* store) { static_cast<Store*>(store)->undone_ = true; }, this);
    // Write-ahead logging: a commit is in the log for the next start without an fsync per
    // request (a power cut can take the latest; DurableCommits syncs those that must not be
    // lost), and readers read their snapshot beside the one writer. Writers wait for each other.
    execute(
        "PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
        " PRAGMA foreign_keys = ON");
    if (access == Access::ReadOnly) {
        // A reader maps nothing: it reads the pages it needs into a small cache of its own,
        // enough for the tables' inner pages; a stored file's pages only pass through it. A
        // mapping keeps every page it ever touched in the process's resident size, once per
        // connection, for as long as the connection lives.
        execute("PRAGMA query_only = ON; PRAGMA mmap_size = 0; PRAGMA cache_size = -" +
                std::to_string(kReaderCacheKB));
        return;
    }
    // Replaces SQLite's own checkpoint after commits. It waits (the busy timeout at most) for
    // the readers of older snapshots; readers that start meanwhile read the store itself and
    // hold nothing up. A log still in use stays for the next commit.
    sqlite3_wal_hook(
        db_,
        [](void*, sqlite3* db, const char* name, int frames) {
            if (frames >= kWalCheckpointFrames) {
                sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            }
            return SQLITE_OK;
        },
        nullptr);
}

Store::~Store() {
    for (const Kept& kept : recency_) sqlite3_finalize(kept.statement);
    // A transaction still open is undone as the connection closes, without a word from SQLite,
    // also one whose commit was begun and failed.
    if (!sqlite3_get_autocommit(db_)) undone_ = true;
    sqlite3_close(db_);
    db_ = nullptr;
    settle();
}

void Store::settle() {
    if (db_ && !sqlite3_get_autocommit(db_)) return;
    const bool committed = committing_ && !undone_;
    committing_ = undone_ = false;
    std::vector<std::function<void()>> steps =
        std::exchange(committed ? whenCommitted_ : whenUndone_, {});
    (committed ? whenUndone_ : whenCommitted_).clear();
    for (const auto& step : steps) step();
}

void Store::whenCommitted(std::function<void()> step) {
    if (sqlite3_get_autocommit(db_)) {
        step();
        return;
    }
    whenCommitted_.push_back(std::move(step));
}

void Store::whenUndone(std::function<void()> step) {
    if (!sqlite3_get_autocommit(db_)) whenUndone_.push_back(std::move(step));
}

std::filesystem::path Store::file() const {
    const char* name = sqlite3_db_filename(db_, "main");
    return name ? std::filesystem::path(name) : std::filesystem::path();
}

sqlite3_stmt* Store::bound(std::string_view sql, const std::vector<sys::Value>& params) {
    sqlite3_stmt* statement = nullptr;
    if (const auto found = statements_.find(sql); found != statements_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second);
        statement = found->second->statement;
    } else {
        Statement fresh = prepare(db_, sql);
        recency_.push_front({std::string(sql), fresh.release()});
        statements_.emplace(recency_.front().sql, recency_.begin());
        statement = recency_.front().statement;
        if (recency_.size() > kKeptStatements) {
            // Only a reset statement is kept, so the oldest can go whatever comes next.
            statements_.erase(recency_.back().sql);
            sqlite3_finalize(recency_.back().statement);
            recency_.pop_back();
        }
    }
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(params.size())) {
        throw StoreError("bind: the statement takes " +
                         std::to_string(sqlite3_bind_parameter_count(statement)) + " parameters, " +
                         std::to_string(params.size()) + " given");
    }
    try {
        for (std::size_t i = 0; i < params.size(); ++i) {
            bindValue(db_, statement, static_cast<int>(i + 1), params[i]);
        }
    } catch (const StoreError&) {
        sqlite3_clear_bindings(statement);
        throw;
    }
    return statement;
}

void Store::execute(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        const StoreError::Cause cause =
            outOfRoom(db_) ? StoreError::Cause::DiskFull : StoreError::Cause::Other;
        settle();
        throw StoreError("execute: " + message, cause);
    }
    settle();
}

std::vector<Row> Store::query(std::string_view sql, const std::vector<sys::Value>& params) {
    const CachedStatement statement(*this, bound(sql, params));
    std::vector<Row> rows;
    const int columns = sqlite3_column_count(statement.get());
    for (;;) {
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db_, "step");
        Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            row.append(sqlite3_column_name(statement.get(), c), columnValue(statement.get(), c));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Row> Store::queryOne(std::string_view sql, const std::vector<sys::Value>& params) {
    auto rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::int64_t Store::run(std::string_view sql, const std::vector<sys::Value>& params) {
    const CachedStatement statement(*this, bound(sql, params));
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) fail(db_, "step");
    return sqlite3_changes(db_);
}

std::int64_t Store::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

Store::BlobReader::BlobReader(Store& store, std::string_view table, std::string_view column)
    : store_(store), table_(table), column_(column) {}

Store::BlobReader::~BlobReader() {
    sqlite3_blob_close(blob_);
}

bool Store::BlobReader::moveTo(std::int64_t rowid) {
    // The first row opens the handle; the next ones move it, keeping what it prepared.
    const int moved = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                            : sqlite3_blob_open(store_.db_, "main", table_.c_str(), column_.c_str(),
                                                rowid, 0, &blob_);
    if (moved == SQLITE_OK) return true;
    sqlite3_blob_close(blob_);
    blob_ = nullptr;
    return false;
}

bool Store::BlobReader::read(std::int64_t rowid, std::size_t offset, std::size_t length,
                             std::string& out) {
    if (!moveTo(rowid)) return false;
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob_));
    if (offset > size) return false;
    const std::size_t at = out.size();
    out.resize(at + std::min(length, size - offset));
    if (readAt(offset, std::span<char>(out).subspan(at))) return true;
    out.resize(at);
    return false;
}

bool Store::BlobReader::read(std::int64_t rowid, std::size_t offset, std::span<char> into) {
    if (!moveTo(rowid)) return false;
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob_));
    return offset <= size && into.size() <= size - offset && readAt(offset, into);
}

bool Store::BlobReader::readAt(std::size_t offset, std::span<char> into) {
    return into.empty() || sqlite3_blob_read(blob_, into.data(), static_cast<int>(into.size()),
                                             static_cast<int>(offset)) == SQLITE_OK;
}

std::int64_t Store::room() {
    const auto pragma = [this](const char* name) {
        return queryOne(std::string("PRAGMA ") + name)->get(name).asInt();
    };
    const std::int64_t pageSize = pragma("page_size");
    const std::int64_t freePages = pragma("freelist_count");
    const std::int64_t pages = pragma("page_count");
    std::int64_t withinLimit = (pragma("max_page_count") - pages + freePages) * pageSize;
    // No file of the process grows past it: the store is full there as on a full disk.
    if (rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY) {
        withinLimit = std::min(withinLimit, static_cast<std::int64_t>(fileSize.rlim_cur) -
                                                (pages - freePages) * pageSize);
    }
    struct statvfs disk {};
    const char* file = sqlite3_db_filename(db_, "main");
    if (!file || *file == '\0' || statvfs(file, &disk) != 0) return withinLimit;
    const auto diskFree =
        static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize);
    return std::min(withinLimit, diskFree + freePages * pageSize);
}

bool Store::checkpoint() {
    int logFrames = -1;
    int moved = -1;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &moved);
    return rc == SQLITE_OK && logFrames == 0;
}

std::vector<std::string> Store::columns(std::string_view table) {
    std::vector<std::string> names;
    for (const Row& row :
         query("SELECT name FROM pragma_table_info(?)", {sys::Value(std::string(table))})) {
        names.push_back(row.get("name").asString());
    }
    return names;
}

Store::Savepoint::Savepoint(Store& store) : store_(store) {
    store_.run("SAVEPOINT held_whole");
}

Store::Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        store_.run("ROLLBACK TO held_whole");
        store_.run("RELEASE held_whole");
    } catch (const StoreError&) {
        // A failure that ended the transaction around it already undid what it held.
    }
}

void Store::Savepoint::release() {
    store_.run("RELEASE held_whole");
    open_ = false;
}

Store::DurableCommits::DurableCommits(Store& store) : store_(store) {
    store_.run("PRAGMA synchronous = FULL");
}

Store::DurableCommits::~DurableCommits() {
    try {
        store_.run("PRAGMA synchronous = NORMAL");
    } catch (const StoreError&) {
        // The connection stays durable: slower, never less safe.
    }
}

Store::Transaction::Transaction(Store& store, Kind kind) : store_(store) {
    store_.run(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Store::Transaction::~Transaction() {
    if (!open_) return;
    try {
        store_.run("ROLLBACK");
    } catch (const StoreError&) {
        // Nothing more can be done: SQLite already rolled back on the failure that got here.
    }
}

void Store::Transaction::commit() {
    store_.run("COMMIT");
    open_ = false;
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

}  // namespace demoservice
