#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

namespace demoservice {

// A row as column name -> value: INTEGER reads as Int, REAL as Double, TEXT as String, BLOB as
// Data, NULL as null.
using Row = sys::Dictionary;

class StoreError : public std::runtime_error {
public:
    enum class Cause { Other, DiskFull };
    explicit StoreError(const std::string& what, Cause cause = Cause::Other)
        : std::runtime_error(what), cause_(cause) {}
    // The store could not grow: the disk (or the store's own limit) is full.
    bool diskFull() const { return cause_ == Cause::DiskFull; }

private:
    Cause cause_;
};

// The service's state: one SQLite file. Outside values only ever enter SQL as bound
// parameters (a list as one JSON array, read with json_each), so the set of statement texts is
// the service's own; `execute` takes fixed statements (schema) only. One connection, for one
// thread at a time (StorePool hands them out); it keeps its most recently used statements
// prepared, at most `kKeptStatements`.
class Store {
public:
    static constexpr std::size_t kKeptStatements = 256;
    // A commit that leaves the write-ahead log this long (pages of 4 KB) checkpoints it whole
    // and truncates it, waiting for the readers of older snapshots to end. SQLite's own
    // checkpoint never waits: while reads overlap without a pause, it never gets to start the
    // log again, and the log grows without end. The wait can still run out (the busy timeout):
    // SQLite has four read slots, and readers that never pause can keep the older snapshot's
    // slot held; the next commit tries again.
    static constexpr int kWalCheckpointFrames = 1000;
    // The page cache of a read-only connection, in KB.
    static constexpr int kReaderCacheKB = 512;

    enum class Access {
        ReadWrite,
        ReadOnly,  // any write fails: for the requests that only read
    };

    // Opens or creates the file. Throws StoreError.
    explicit Store(const std::filesystem::path& file, Access access = Access::ReadWrite);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs fixed SQL without parameters (schema statements). Throws StoreError.
    void execute(std::string_view sql);
    // Runs one statement with `params` bound to its "?" in order: text as TEXT, integers and
    // booleans as INTEGER, doubles as REAL, none and null as NULL, data as BLOB, arrays and
    // dictionaries as their JSON text. Throws StoreError.
    std::vector<Row> query(std::string_view sql, const std::vector<sys::Value>& params = {});
    std::optional<Row> queryOne(std::string_view sql, const std::vector<sys::Value>& params = {});
    // The number of rows the statement changed.
    std::int64_t run(std::string_view sql, const std::vector<sys::Value>& params = {});
    std::int64_t lastInsertId() const;
    // Reads parts of the BLOBs in one column of a table, row after row, straight into the
    // caller's buffer, through one blob handle moved from row to row. Inside a transaction, so
    // that the rows are the ones a query of the same snapshot found.
    class BlobReader {
    public:
        BlobReader(Store& store, std::string_view table, std::string_view column);
        ~BlobReader();
        BlobReader(const BlobReader&) = delete;
        BlobReader& operator=(const BlobReader&) = delete;
        // Appends up to `length` bytes from `offset` of the BLOB of the row `rowid` to `out`,
        // reading those bytes only; false when the row holds no BLOB there.
        bool read(std::int64_t rowid, std::size_t offset, std::size_t length, std::string& out);
        // Fills `into` with the bytes from `offset` of the BLOB of the row `rowid`, written
        // once, never cleared first; false when the row holds fewer.
        bool read(std::int64_t rowid, std::size_t offset, std::span<char> into);

    private:
        // Moves the handle to the row; false when it holds no BLOB.
        bool moveTo(std::int64_t rowid);
        bool readAt(std::size_t offset, std::span<char> into);

        Store& store_;
        const std::string table_;
        const std::string column_;
        sqlite3_blob* blob_ = nullptr;
    };

    // How many more bytes the store may take: what its disk has free for it, within the
    // store's own page limit (max_page_count) and the process's file size limit (RLIMIT_FSIZE),
    // its free pages counted in. Throws StoreError.
    std::int64_t room();
    // The room the files kept through this connection (StoredFiles::keep) leave free for the
    // store's own writes; none until it is set.
    void keepFree(std::int64_t bytes) { keptFree_ = bytes; }
    std::int64_t keptFree() const { return keptFree_; }
    // Moves what the write-ahead log holds into the store and truncates the log to nothing,
    // waiting for the readers of older snapshots up to the busy timeout; false when the log
    // could not be emptied (a reader still needs it, or the store could not grow for it).
    bool checkpoint();

    // What lies outside the store and must follow what is written in it (a file beside it, made
    // for a row or left by one). `whenCommitted` runs `step` once the transaction open now
    // commits, or at once when none is open; `whenUndone` runs it once the transaction open now
    // is undone, and never when none is open. Each is dropped when the other comes. A step
    // must not use the store.
    void whenCommitted(std::function<void()> step);
    void whenUndone(std::function<void()> step);
    // The file the store was opened on.
    std::filesystem::path file() const;

    // The column names of a table; empty when there is no such table.
    std::vector<std::string> columns(std::string_view table);
    // How many prepared statements the connection keeps now.
    std::size_t keptStatements() const { return statements_.size(); }

    // A savepoint: what is written under it holds whole or not at all, inside a caller's
    // transaction or on its own; rolled back when destroyed without release().
    class Savepoint {
    public:
        explicit Savepoint(Store& store);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        void release();

    private:
        Store& store_;
        bool open_ = true;
    };

    // While one stands, every commit of the connection is on disk before it returns: the
    // write-ahead log is synced at each commit (synchronous FULL). Otherwise a commit is in the
    // log, in the system's cache, and reaches the disk with the log's next sync (NORMAL): at
    // a checkpoint, or at a commit made durable; a power cut takes what came since. Made and
    // ended outside any transaction (SQLite keeps a transaction's level once it began).
    class DurableCommits {
    public:
        explicit DurableCommits(Store& store);
        ~DurableCommits();
        DurableCommits(const DurableCommits&) = delete;
        DurableCommits& operator=(const DurableCommits&) = delete;

    private:
        Store& store_;
    };

    // BEGIN IMMEDIATE (a writer's) or BEGIN (a reader's: one snapshot, no lock held against
    // the writer); rolled back when destroyed without commit().
    class Transaction {
    public:
        enum class Kind { Write, Read };
        explicit Transaction(Store& store, Kind kind = Kind::Write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Store& store_;
        bool open_ = true;
    };

private:
    struct CachedStatement;
    // The kept statement of `sql` (prepared at its first use) with `params` bound, ready to
    // step; the caller resets it through a CachedStatement.
    sqlite3_stmt* bound(std::string_view sql, const std::vector<sys::Value>& params);
    // After each statement: once no transaction is open, runs the steps of the one that ended.
    void settle();

    // Least recently used first out: a statement text the service never uses again (an old
    // schema's, a seed file's insert) cannot hold memory for good.
    struct Kept {
        std::string sql;
        sqlite3_stmt* statement;
    };
    sqlite3* db_ = nullptr;
    std::list<Kept> recency_;  // the most recently used first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> statements_;
    std::vector<std::function<void()>> whenCommitted_;
    std::vector<std::function<void()>> whenUndone_;
    // Told by SQLite as the transaction open ends: a commit may still fail and be undone.
    bool committing_ = false;
    bool undone_ = false;
    std::int64_t keptFree_ = 0;
};

// An identifier for SQL text ("name" with inner quotes doubled). Only for names checked
// against the schema; values go in as bound parameters.
std::string quoteIdentifier(std::string_view name);

}  // namespace demoservice
