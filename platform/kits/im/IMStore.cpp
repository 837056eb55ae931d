#include "platform/kits/im/IMStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string_view>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMStoreSalvage.h"

namespace sys {
namespace fs = std::filesystem;

namespace {

// The digest of the message's content with that extension (IMStore::contentDigest).
std::string digestWith(const IMMessage& message, const Value& ext) {
    Array bodies;
    for (const IMMessageBody& body : message.bodies()) bodies.push_back(body.wireRecord());
    const Value content =
        Value::array({message.messageType(), message.requireEncryption(), Value(std::move(bodies)),
                      ext.isDictionary() ? ext : Value::null()});
    return Digest::sha1Hex(Json::encode(content));
}

// What marks the digest of a row an older store kept without one (olderRowDigest).
constexpr std::string_view kOlderRowDigest = "older:";

// A row an older store kept without a digest may carry the play mark this phone wrote into its
// extension before the upgrade ({"isPlayed": ...} alone in a message that came without one), so
// such a row and a message sent again are compared without the mark, an extension left empty
// counting as none; the digest says it was taken so.
std::string olderRowDigest(const IMMessage& message) {
    const Value ext = message.ext();
    Value sent = ext;
    if (const auto dictionary = ext.asDictionary()) {
        Dictionary rest = *dictionary;
        rest.remove(IMStore::kPlayedMark);
        sent = rest.empty() ? Value() : Value(std::move(rest));
    }
    return std::string(kOlderRowDigest) + digestWith(message, sent);
}

// A message is known by its conversation, its sender and its id: ids come from senders, and
// another sender's id must never stand for one of this conversation's messages. `digest` is the
// content's as it was stored (IMStore::contentDigest; none in rows of the second version, and
// olderRowDigest's in such a row once it was changed here); `archive_id` the service's archive
// id of a received message (none when it carried none, or was stored by an earlier client).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS conversations(
    chatter TEXT PRIMARY KEY,
    type INTEGER NOT NULL,
    removed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS messages(
    seq INTEGER PRIMARY KEY,
    id TEXT NOT NULL,
    chatter TEXT NOT NULL,
    chat_type INTEGER NOT NULL,
    sender TEXT NOT NULL,
    receiver TEXT NOT NULL,
    group_sender TEXT NOT NULL,
    time INTEGER NOT NULL,
    is_read INTEGER NOT NULL,
    state INTEGER NOT NULL,
    encrypted INTEGER NOT NULL,
    bodies TEXT NOT NULL,
    ext TEXT,
    digest TEXT,
    archive_id TEXT,
    UNIQUE(chatter, sender, id));
CREATE INDEX IF NOT EXISTS messages_by_time ON messages(chatter, time);
CREATE INDEX IF NOT EXISTS messages_unread ON messages(chatter) WHERE is_read = 0;
CREATE INDEX IF NOT EXISTS messages_delivering ON messages(seq) WHERE state = 1;
CREATE TABLE IF NOT EXISTS salvages(
    aside TEXT PRIMARY KEY,
    kept INTEGER NOT NULL DEFAULT 0);
)sql";

// Where the reading of the service's archive got to (IMArchivePosition), in its one row; and
// what is left of the messages deleted here (their conversation, sender, id, digest, archive id
// and time), so that one the service hands over again (the archive read again from an earlier
// position) stays deleted, for as long as it may come again (IMStore::kDeletedKeptFor). A store
// of this version written before there were these tables, or these columns, gains them when it
// opens: older clients leave them alone.
constexpr const char* kArchiveTable = R"sql(
CREATE TABLE IF NOT EXISTS archive_position(
    only INTEGER PRIMARY KEY CHECK(only = 1),
    after TEXT NOT NULL,
    since INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS deleted_messages(
    chatter TEXT NOT NULL,
    sender TEXT NOT NULL,
    id TEXT NOT NULL,
    digest TEXT,
    archive_id TEXT,
    time INTEGER,
    PRIMARY KEY(chatter, sender, id)) WITHOUT ROWID;
)sql";
// What a store written before them gains, column by column: table, column, type.
constexpr const char* kLaterColumns[][3] = {{"messages", "archive_id", "TEXT"},
                                            {"deleted_messages", "archive_id", "TEXT"},
                                            {"deleted_messages", "time", "INTEGER"}};
constexpr const char* kDeletedByArchiveId =
    "CREATE INDEX IF NOT EXISTS deleted_by_archive_id ON deleted_messages(archive_id) WHERE "
    "archive_id IS NOT NULL";

// The first version kept ids unique over the whole store.
constexpr const char* kFromVersion1 = R"sql(
DROP INDEX IF EXISTS messages_by_time;
DROP INDEX IF EXISTS messages_unread;
ALTER TABLE messages RENAME TO messages_v1;
)sql";
constexpr const char* kFromVersion1Copy = R"sql(
INSERT INTO messages(seq, id, chatter, chat_type, sender, receiver, group_sender, time, is_read,
                     state, encrypted, bodies, ext)
    SELECT * FROM messages_v1;
DROP TABLE messages_v1;
)sql";
// The second version kept no digest of a message's content.
constexpr const char* kFromVersion2 = "ALTER TABLE messages ADD COLUMN digest TEXT;";

constexpr const char* kColumns =
    "id, chatter, chat_type, sender, receiver, group_sender, time, is_read, state, encrypted, "
    "bodies, ext";

// One cached prepared statement in use: values are bound by position and everything is reset
// when the use ends.
class Use {
public:
    explicit Use(sqlite3_stmt* statement) : s_(statement) {}
    ~Use() {
        if (s_) {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    explicit operator bool() const { return s_ != nullptr; }
    Use& bind(int index, std::string_view text) {
        sqlite3_bind_text(s_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use& bind(int index, std::int64_t number) {
        sqlite3_bind_int64(s_, index, number);
        return *this;
    }
    Use& bindNull(int index) {
        sqlite3_bind_null(s_, index);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(s_); }
    bool run() { return step() == SQLITE_DONE; }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, column)))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    bool isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* s_;
};

// SQLite makes a new database as the umask allows (0644 as a rule) and its journals with the
// database's mode: the database is made, or set, owner-only before SQLite opens it, and so are
// journals an earlier version left readable.
void keepPrivate(const fs::path& database) {
    if (const int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    for (const char* journal : {"-wal", "-shm"}) Paths::closeOwnFile(database.string() + journal);
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

constexpr const char* kInsertMessage =
    "INSERT INTO messages(id, chatter, chat_type, sender, receiver, group_sender, time, is_read, "
    "state, encrypted, bodies, ext, digest, archive_id) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Into a store that could not gain the archive's ids (a full disk).
constexpr const char* kInsertMessageWithoutArchiveId =
    "INSERT INTO messages(id, chatter, chat_type, sender, receiver, group_sender, time, is_read, "
    "state, encrypted, bodies, ext, digest) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Milliseconds since 1970 on the phone's calendar.
std::int64_t nowMilliseconds() {
    return static_cast<std::int64_t>(RunLoop::main().date().secondsSince1970 * 1000.0);
}

// "<chatter>\n<sender>\n<id>": a message's key.
std::string keyOf(std::string_view chatter, std::string_view sender, std::string_view id) {
    std::string key;
    key.reserve(chatter.size() + sender.size() + id.size() + 2);
    key.append(chatter).append(1, '\n').append(sender).append(1, '\n').append(id);
    return key;
}

}  // namespace

// Salvaged rows go into the fresh store this many at a time, each batch one commit: between
// batches the store answers its other callers.
constexpr std::size_t kSalvageBatch = 2000;

struct IMStore::Impl : std::enable_shared_from_this<Impl> {
    fs::path folder;
    fs::path files;
    SalvageRunner runSalvage;
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    mutable std::map<const char*, sqlite3_stmt*> statements;
    // Conversations known to be stored and not removed: a message to one of them needs no
    // write to the conversation table.
    std::set<std::string, std::less<>> live;
    std::optional<Error> openError;
    std::optional<Error> migrationError;
    // SQLite called the file damaged during the call under way.
    mutable bool damaged = false;
    // The store keeps the archive's id of each received message, and of each deleted one with
    // its time (false only when it could not gain those columns: a full disk).
    bool archiveIds = false;
    bool deletedArchiveIds = false;
    // The keys of the messages stored as coming before everything stored since `placedMark`
    // (Arrival::before): the rows that do not themselves belong after such a message.
    std::int64_t placedMark = -1;
    std::set<std::string, std::less<>> placedBefore;
    // Counts rebuilds: a salvage copies into the store of its own rebuild only.
    std::uint64_t generation = 0;
    bool salvaging = false;
    // The damaged files (names in the folder) whose salvage this process has not finished.
    std::vector<std::string> unsalvaged;
    SalvageStep onStep;

    ~Impl() { closeLocked(); }

    void closeLocked() {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        statements.clear();
        live.clear();
        archiveIds = deletedArchiveIds = false;
        placedMark = -1;
        placedBefore.clear();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // The statement of `sql` (a string literal, cached by address); null when there is no store.
    sqlite3_stmt* prepare(const char* sql) const {
        if (!db) return nullptr;
        if (auto it = statements.find(sql); it != statements.end()) return it->second;
        sqlite3_stmt* statement = nullptr;
        const int code =
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK) {
            noteError(code);
            Log::write(std::string("IM store: ") + sqlite3_errmsg(db));
            return nullptr;
        }
        statements.emplace(sql, statement);
        return statement;
    }

    int exec(const char* sql) const {
        return noteError(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    }

    // Remembers that SQLite found the file damaged; answers the code.
    int noteError(int code) const {
        if (isDamage(code)) damaged = true;
        return code;
    }
    bool ran(Use& use) const {
        const int code = use.step();
        noteError(code);
        return code == SQLITE_DONE;
    }
    int stepped(Use& use) const { return noteError(use.step()); }

    // Runs one call on the store. When SQLite found the file damaged during it, the store is
    // rebuilt from what can still be read and the call runs once more on the rebuilt store.
    template <class Fn>
    auto attempt(Fn fn) {
        damaged = false;
        auto result = fn();
        if (!damaged) return result;
        rebuild();
        return fn();
    }

    // Opens the file and checks that it is a store of a version this client knows (without
    // reading it through: that would make every launch slower as the history grows). The
    // answer is SQLITE_OK or the error that stopped it.
    int openFile(const fs::path& path) {
        keepPrivate(path);
        int code = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) return code;
        sqlite3_extended_result_codes(db, 1);
        if ((code = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return code;
        // A message is acknowledged to the service once it is committed, so the commit has to
        // outlive a power cut, not only the process.
        if ((code = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return code;
        // A salvage reads every page: what was deleted must not linger in free space.
        if ((code = exec("PRAGMA secure_delete=ON")) != SQLITE_OK) return code;
        if ((code = migrate()) != SQLITE_OK || migrationError) return code;
        // Without the table (a full disk) the store still opens; the archive is then read as
        // by a new store's first login.
        if ((code = exec(kArchiveTable)) != SQLITE_OK && !isDamage(code)) {
            Log::write(std::string("IM store: no room for the archive's position: ") +
                       sqlite3_errstr(code));
            return SQLITE_OK;
        }
        if (code != SQLITE_OK) return code;
        return gainLaterColumns();
    }

    bool hasColumn(const char* table, const char* column) {
        Use use{prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?")};
        return use && stepped(use.bind(1, table).bind(2, column)) == SQLITE_ROW;
    }

    // The columns a store written before them gains (an earlier client leaves them empty). A
    // deleted message kept by an earlier client, of unknown time, counts from this opening.
    // Without them (a full disk) the store still opens, as the earlier client's.
    int gainLaterColumns() {
        for (const auto& [table, column, type] : kLaterColumns) {
            if (hasColumn(table, column)) continue;
            const std::string alter =
                std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type;
            const int code = exec(alter.c_str());
            if (isDamage(code)) return code;
            if (code != SQLITE_OK) {
                Log::write(std::string("IM store: the archive's ids cannot be kept: ") +
                           sqlite3_errstr(code));
            }
        }
        archiveIds = hasColumn("messages", "archive_id");
        deletedArchiveIds = hasColumn("deleted_messages", "archive_id") &&
                            hasColumn("deleted_messages", "time") &&
                            exec(kDeletedByArchiveId) == SQLITE_OK;
        if (damaged) return SQLITE_CORRUPT;
        if (!deletedArchiveIds) return SQLITE_OK;
        Use undated{prepare("UPDATE deleted_messages SET time = ? WHERE time IS NULL")};
        if (undated) ran(undated.bind(1, nowMilliseconds()));
        return damaged ? SQLITE_CORRUPT : SQLITE_OK;
    }

    int migrate() {
        std::int64_t version = 0;
        const int code = sqlite3_exec(
            db, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<std::int64_t*>(out) = values[0] ? std::atoll(values[0]) : 0;
                return 0;
            },
            &version, nullptr);
        if (code != SQLITE_OK) return code;
        if (version > kSchemaVersion) {
            migrationError = imError(IMErrorCode::StoreTooNew,
                                     "The message store was written by a newer version");
            return SQLITE_OK;
        }
        if (version == kSchemaVersion) return SQLITE_OK;
        std::string script = "BEGIN;";
        if (version == 1) script += kFromVersion1;
        if (version == 2) script += kFromVersion2;
        script += kSchema;
        if (version == 1) script += kFromVersion1Copy;
        script += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        const int created = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
        if (created != SQLITE_OK) exec("ROLLBACK");
        return created;
    }

    // The store's folders are 0700 and its files 0600, also those an earlier version left open
    // to others (links are left as they are).
    void keepToOwner() const {
        for (const fs::path& level : {folder, files}) {
            Paths::makeOwnFolder(level);
            std::error_code ec;
            for (fs::directory_iterator entry(level, ec), end; !ec && entry != end;
                 entry.increment(ec)) {
                if (entry->symlink_status(ec).type() == fs::file_type::regular) {
                    Paths::closeOwnFile(entry->path());
                }
            }
        }
    }

    void open() {
        keepToOwner();
        // A rebuild that was cut short before its fresh store took note of its salvages.
        if (const auto asides = readSalvageNote(); !asides.empty()) {
            startFresh(asides);
            return;
        }
        const fs::path path = folder / kDatabaseName;
        const int code = openFile(path);
        if (code == SQLITE_OK) {
            resumeSalvages();
            return;
        }
        closeLocked();
        if (isDamage(code)) {
            rebuild();
            return;
        }
        openError = imError(IMErrorCode::StoreFailed, "The message store could not be opened");
        Log::write("IM store: cannot open " + path.string() + ": " + sqlite3_errstr(code));
    }

    // Moves the damaged file aside and starts a fresh store at once; every row that can still be
    // read is copied into it by a salvage that runs elsewhere (runSalvage), so that no caller
    // waits for it. A salvage survives the process: the damaged file stays aside, the fresh store
    // lists it in its salvages table until its last rows are committed, and the next opening
    // takes up any salvage still listed (rows already copied are skipped). The steps in between
    // are covered by a note beside the store, written before anything is moved.
    void rebuild() {
        damaged = false;
        closeLocked();
        const fs::path path = folder / kDatabaseName;
        // Salvages of this process not yet done read files already aside; the store that listed
        // them is the one going aside now, so the fresh one takes them over.
        std::vector<std::string> asides = unsalvaged;
        asides.push_back(asideName(path).filename().string());
        if (!writeSalvageNote(asides)) {
            Log::write("IM store: the note of a salvage could not be written");
        }
        step();
        startFresh(asides);
    }

    // Finishes moving the damaged file aside (the last of `asides`), opens a fresh store that
    // lists every salvage to run, and starts them.
    void startFresh(const std::vector<std::string>& asides) {
        const fs::path path = folder / kDatabaseName;
        migrationError.reset();
        ++generation;
        unsalvaged.clear();
        salvaging = false;
        if (!moveAside(path, folder / asides.back())) {
            // A fresh store over the damaged file (or beside its journal) would take the damaged
            // rows for its own or lose them to the salvage: no store this time, and the note
            // has the next opening try again.
            openError = imError(IMErrorCode::StoreFailed, "The message store could not be opened");
            Log::write(
                "IM store: the damaged message store could not be moved aside; the next "
                "opening tries again");
            return;
        }
        if (openFile(path) != SQLITE_OK || !listSalvages(asides)) {
            closeLocked();
            openError = imError(IMErrorCode::StoreFailed, "The message store could not be opened");
            Log::write("IM store: the message store was damaged and no new one could be started");
            return;
        }
        step();
        std::error_code ec;
        fs::remove(salvageNote(), ec);
        step();
        for (const std::string& aside : asides) startSalvage(aside);
    }

    // The fresh store's list of the salvages it is owed, in one commit.
    bool listSalvages(const std::vector<std::string>& asides) {
        if (exec("BEGIN") != SQLITE_OK) return false;
        bool ok = true;
        for (const std::string& aside : asides) {
            Use use{prepare("INSERT OR IGNORE INTO salvages(aside) VALUES(?)")};
            ok = ok && use && ran(use.bind(1, aside));
        }
        if (ok && exec("COMMIT") == SQLITE_OK) return true;
        exec("ROLLBACK");
        return false;
    }

    // Takes up the salvages an earlier process left unfinished.
    void resumeSalvages() {
        // A store of a version without salvages has none to take up.
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v2(db, "SELECT aside FROM salvages ORDER BY rowid", -1,
                                            &statement, nullptr);
        std::vector<std::string> asides;
        if (code == SQLITE_OK) {
            Use use{statement};
            while (stepped(use) == SQLITE_ROW) asides.push_back(use.text(0));
        }
        sqlite3_finalize(statement);
        if (isDamage(code) || damaged) {
            rebuild();
            return;
        }
        for (const std::string& aside : asides) startSalvage(aside);
    }

    void startSalvage(const std::string& asideName) {
        unsalvaged.push_back(asideName);
        salvaging = true;
        openError = imError(IMErrorCode::StoreDamaged,
                            "The message store was damaged; a new one was started, the messages "
                            "that can be read are being copied into it, and the damaged file was "
                            "kept as " +
                                asideName);
        Log::write("IM store: " + openError->domain);
        auto salvage = [weak = weak_from_this(), aside = folder / asideName,
                        generation = generation] {
            SalvagedStore saved;
            try {
                saved = SalvagedStore::read(aside);
            } catch (const std::bad_alloc&) {
                // Left listed: the next opening tries again.
                Log::write("IM store: " + aside.filename().string() +
                           " could not be read: not enough memory");
                if (const auto impl = weak.lock()) impl->salvageDropped(generation, aside);
                return;
            }
            if (const auto impl = weak.lock()) impl->keepSalvaged(saved, generation, aside);
        };
        if (runSalvage) {
            runSalvage(std::move(salvage));
        } else {
            DispatchQueue::global().async(unbound(std::move(salvage)));
        }
    }

    void salvageDropped(std::uint64_t salvageOf, const fs::path& aside) {
        std::lock_guard lock(mutex);
        if (generation != salvageOf) return;
        std::erase(unsalvaged, aside.filename().string());
        salvaging = !unsalvaged.empty();
    }

    // Copies the salvaged rows into the fresh store of rebuild `salvageOf`, a batch per commit,
    // each commit counting what it kept in the salvage's row; the last one also writes the
    // conversations and strikes the salvage off. Nothing once another rebuild or a close came.
    void keepSalvaged(const SalvagedStore& saved, std::uint64_t salvageOf, const fs::path& aside) {
        const std::string name = aside.filename().string();
        for (std::size_t from = 0;; from += kSalvageBatch) {
            std::lock_guard lock(mutex);
            if (generation != salvageOf || !usable()) return;
            const std::size_t to = std::min(from + kSalvageBatch, saved.messages.size());
            const bool last = to == saved.messages.size();
            if (exec("BEGIN IMMEDIATE") != SQLITE_OK) {
                salvageUnfinished(name);
                return;
            }
            if (from == 0) takeOverSalvages(saved.salvages, name);
            std::int64_t kept = 0;
            bool written = true;
            for (std::size_t i = from; written && i < to; ++i) {
                const std::optional<bool> added = keepSalvaged(saved.messages[i]);
                written = added.has_value();
                kept += added.value_or(false) ? 1 : 0;
            }
            Use count{prepare("UPDATE salvages SET kept = kept + ? WHERE aside = ?")};
            written = written && count && ran(count.bind(1, kept).bind(2, name));
            std::int64_t total = 0;
            if (written && last) {
                written = keepConversations(saved.conversations);
                total = keptBy(name);
                Use done{prepare("DELETE FROM salvages WHERE aside = ?")};
                written = written && done && ran(done.bind(1, name));
            }
            step();
            if (!written || exec("COMMIT") != SQLITE_OK) {
                exec("ROLLBACK");
                salvageUnfinished(name);
                return;
            }
            step();
            if (!last) continue;
            std::erase(unsalvaged, name);
            salvaging = !unsalvaged.empty();
            openError = imError(IMErrorCode::StoreDamaged,
                                "The message store was damaged; a new one was started with the " +
                                    std::to_string(total) +
                                    " messages that could be read, and the damaged file was "
                                    "kept as " +
                                    name);
            Log::write("IM store: " + openError->domain);
            return;
        }
    }

    // A batch that could not be written leaves the salvage listed in the fresh store and the
    // damaged file aside: the next opening takes it up again (rows kept already are skipped).
    void salvageUnfinished(const std::string& name) {
        std::erase(unsalvaged, name);
        salvaging = !unsalvaged.empty();
        openError = imError(IMErrorCode::StoreDamaged,
                            "The message store was damaged; a new one was started, and the "
                            "messages that can be read could not all be copied into it yet: they "
                            "are copied when the store is next opened. The damaged file was kept "
                            "as " +
                                name);
        Log::write("IM store: " + openError->domain);
    }

    // The salvages the damaged store still owed (an earlier damage whose salvage had not ended)
    // become this store's, in the commit of the first batch.
    void takeOverSalvages(const std::vector<std::string>& owed, const std::string& salvaging) {
        for (const std::string& aside : owed) {
            std::error_code ec;
            if (aside == salvaging || std::ranges::find(unsalvaged, aside) != unsalvaged.end() ||
                !fs::exists(folder / aside, ec)) {
                continue;
            }
            Use use{prepare("INSERT OR IGNORE INTO salvages(aside) VALUES(?)")};
            if (use && ran(use.bind(1, aside))) startSalvage(aside);
        }
    }

    std::int64_t keptBy(const std::string& aside) {
        Use use{prepare("SELECT kept FROM salvages WHERE aside = ?")};
        return use && stepped(use.bind(1, aside)) == SQLITE_ROW ? use.integer(0) : 0;
    }

    // Whether the row went in (not when the fresh store holds it already); none when it could
    // not be written.
    std::optional<bool> keepSalvaged(const SalvagedStore::Message& m) {
        Use use{prepare(
            archiveIds ? "INSERT OR IGNORE INTO messages(id, chatter, chat_type, sender, receiver, "
                         "group_sender, time, is_read, state, encrypted, bodies, ext, digest, "
                         "archive_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       : "INSERT OR IGNORE INTO messages(id, chatter, chat_type, sender, receiver, "
                         "group_sender, time, is_read, state, encrypted, bodies, ext, digest) "
                         "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
        if (!use) return std::nullopt;
        use.bind(1, m.id)
            .bind(2, m.chatter)
            .bind(3, m.chatType)
            .bind(4, m.sender)
            .bind(5, m.receiver)
            .bind(6, m.groupSender)
            .bind(7, m.time)
            .bind(8, m.isRead)
            .bind(9, m.state)
            .bind(10, m.encrypted)
            .bind(11, m.bodies);
        if (m.ext) {
            use.bind(12, *m.ext);
        } else {
            use.bindNull(12);
        }
        if (m.digest) {
            use.bind(13, *m.digest);
        } else {
            use.bindNull(13);
        }
        if (archiveIds && m.archiveId) {
            use.bind(14, *m.archiveId);
        } else if (archiveIds) {
            use.bindNull(14);
        }
        if (!ran(use)) return std::nullopt;
        return sqlite3_changes(db) == 1;
    }

    // The conversations as they were where that can be read; every conversation with a message
    // in any case. False when they could not be written.
    bool keepConversations(const std::vector<SalvagedStore::Conversation>& conversations) {
        live.clear();
        for (const auto& c : conversations) {
            Use use{
                prepare("INSERT OR IGNORE INTO conversations(chatter, type, removed) "
                        "VALUES(?, ?, ?)")};
            if (!use || !ran(use.bind(1, c.chatter).bind(2, c.type).bind(3, c.removed))) {
                return false;
            }
        }
        return exec(
                   "INSERT OR IGNORE INTO conversations(chatter, type, removed) "
                   "SELECT chatter, min(chat_type), 0 FROM messages GROUP BY chatter") == SQLITE_OK;
    }

    // Beside the store while a rebuild moves files: the damaged files it salvages, one a line.
    fs::path salvageNote() const { return folder / (std::string(kDatabaseName) + ".salvage"); }

    bool writeSalvageNote(const std::vector<std::string>& asides) const {
        std::string text;
        for (const std::string& aside : asides) text += aside + "\n";
        return writeFileAtomically(salvageNote(), text,
                                   fs::perms::owner_read | fs::perms::owner_write) &&
               flushFolder(folder);
    }

    std::vector<std::string> readSalvageNote() const {
        std::vector<std::string> asides;
        const auto text = readFile(salvageNote());
        if (!text) return asides;
        std::string line;
        for (const std::uint8_t c : *text) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            // Only names of files aside in this folder.
            if (line.starts_with(std::string(kDatabaseName) + ".damaged-") &&
                line.find('/') == std::string::npos) {
                asides.push_back(line);
            }
            line.clear();
        }
        return asides;
    }

    // A name for the damaged file that no file in the folder has.
    static fs::path asideName(const fs::path& path) {
        const std::string suffix =
            ".damaged-" +
            std::to_string(static_cast<std::int64_t>(RunLoop::main().date().secondsSince1970));
        fs::path target = path.string() + suffix;
        for (int n = 1; fs::exists(target); ++n) {
            target = path.string() + suffix + "-" + std::to_string(n);
        }
        return target;
    }

    // Moves the database and its journal files to `target`, the database last: once it is
    // there, every move was done (and the journals at `path` are the fresh store's). When a
    // move fails, what this call moved goes back and the answer is false.
    bool moveAside(const fs::path& path, const fs::path& target) {
        std::error_code ec;
        if (fs::exists(target, ec)) return true;
        std::vector<std::string> moved;
        for (const char* extra : {"-wal", "-shm", ""}) {
            const fs::path from = path.string() + extra;
            if (!fs::exists(from, ec)) continue;
            fs::rename(from, target.string() + extra, ec);
            if (ec) {
                Log::write("IM store: " + from.filename().string() +
                           " could not be moved aside: " + ec.message());
                for (const std::string& back : moved) {
                    std::error_code ignored;
                    fs::rename(target.string() + back, path.string() + back, ignored);
                }
                flushFolder(folder);
                return false;
            }
            moved.emplace_back(extra);
            step();
        }
        flushFolder(folder);
        return true;
    }

    void step() const {
        if (onStep) onStep();
    }

    bool usable() const { return db && !migrationError; }

    // What a "SELECT count(*) ... chatter = ?" statement counts for `chatter`; 0 without a store.
    std::int64_t countFor(const char* sql, const std::string& chatter) {
        std::lock_guard lock(mutex);
        return attempt([&]() -> std::int64_t {
            if (!usable()) return 0;
            Use use{prepare(sql)};
            if (!use) return 0;
            use.bind(1, chatter);
            return stepped(use) == SQLITE_ROW ? use.integer(0) : 0;
        });
    }

    std::string encodeBodies(const IMMessage& message) const {
        Array records;
        for (const IMMessageBody& body : message.bodies()) {
            records.push_back(body.localRecord(files));
        }
        return Json::encode(Value(std::move(records)));
    }

    static void bindExt(Use& use, int index, const Value& ext) {
        if (ext.isDictionary()) {
            use.bind(index, Json::encode(ext));
        } else {
            use.bindNull(index);
        }
    }

    // The message whose kColumns start at column `at` of the row.
    IMMessagePtr readMessage(const Use& row, int at = 0) const {
        const auto text = [&](int column) { return row.text(at + column); };
        const auto integer = [&](int column) { return row.integer(at + column); };
        std::vector<IMMessageBody> bodies;
        if (auto records = Json::decode(text(10)); records && records->isArray()) {
            for (const Value& record : *records->asArray()) {
                if (auto body = IMMessageBody::fromLocalRecord(record, files)) {
                    bodies.push_back(std::move(*body));
                }
            }
        }
        auto message = std::make_shared<IMMessage>(text(0), text(4), std::move(bodies));
        message->setConversationChatter(text(1));
        message->setMessageType(integer(2));
        message->setFrom(text(3));
        message->setGroupSenderName(text(5));
        message->setTimestamp(integer(6));
        message->setIsRead(integer(7) != 0);
        const std::int64_t state = integer(8);
        message->setDeliveryState(state >= 0 && state <= 3 ? static_cast<IMMessageStatus>(state)
                                                           : IMMessageStatus::Failed);
        message->setRequireEncryption(integer(9) != 0);
        if (!row.isNull(at + 11)) {
            if (auto ext = Json::decode(text(11)); ext && ext->isDictionary()) {
                message->setExt(std::move(*ext));
            }
        }
        return message;
    }

    std::vector<IMMessagePtr> readAll(Use& use) const {
        std::vector<IMMessagePtr> list;
        while (stepped(use) == SQLITE_ROW) list.push_back(readMessage(use));
        return list;
    }

    bool keepConversation(const std::string& chatter, std::int64_t type) {
        Use use{
            prepare("INSERT INTO conversations(chatter, type, removed) VALUES(?, ?, 0) "
                    "ON CONFLICT(chatter) DO UPDATE SET removed = 0")};
        return use && ran(use.bind(1, chatter).bind(2, type));
    }

    Insert insert(const IMMessage& message) {
        if (!usable()) return Insert::Failed;
        const std::string chatter = message.conversationChatter();
        // The message and a conversation row it brings are one commit: a crash between two
        // would leave the message out of the list.
        const bool withConversation = !live.contains(chatter);
        if (withConversation && exec("BEGIN IMMEDIATE") != SQLITE_OK) return Insert::Failed;
        Insert result = insertRow(message);
        if (result == Insert::Added && withConversation &&
            !keepConversation(chatter, message.messageType())) {
            result = Insert::Failed;
        }
        if (withConversation) {
            if (result != Insert::Failed && exec("COMMIT") == SQLITE_OK) {
                // Only a message that was added brought its conversation back: one stored
                // already (or refused) leaves a removed conversation removed, and the next new
                // one writes the row.
                if (result == Insert::Added) live.insert(chatter);
            } else {
                exec("ROLLBACK");
                result = Insert::Failed;
            }
        }
        return result;
    }

    // Received messages in one durable commit, with the archive's position when one is given
    // (written only when every message is kept or refused for good). A message whose id
    // another of its sender's holds is tried once more as `renamed` makes it. A message the
    // server dated to the second only takes its place in that second as the server took it
    // (placeInTheirSeconds).
    std::vector<Insert> insertAll(std::vector<Arrival>& arrivals,
                                  const std::optional<IMArchivePosition>& reached,
                                  const Rename& renamed) {
        std::vector<Insert> results(arrivals.size(), Insert::Failed);
        if (!usable() || exec("BEGIN IMMEDIATE") != SQLITE_OK) return results;
        std::vector<std::int64_t> stamps;
        for (const Arrival& arrival : arrivals) stamps.push_back(arrival.message->timestamp());
        std::set<std::string, std::less<>> brought;
        // The row each arrival stands for (added, or stored already), by its seq.
        std::vector<std::optional<std::int64_t>> rows(arrivals.size());
        bool ok = true;
        for (std::size_t i = 0; ok && i < arrivals.size(); ++i) {
            Arrival& arrival = arrivals[i];
            Insert result = insertRow(*arrival.message, arrival.archiveId);
            if (result == Insert::Clash && renamed) {
                if (IMMessagePtr other = renamed(*arrival.message)) {
                    arrival.message = std::move(other);
                    result = insertRow(*arrival.message, arrival.archiveId);
                }
            }
            const IMMessage& message = *arrival.message;
            const std::string chatter = message.conversationChatter();
            if (result == Insert::Added && !live.contains(chatter) && !brought.contains(chatter)) {
                if (keepConversation(chatter, message.messageType())) {
                    brought.insert(chatter);
                } else {
                    result = Insert::Failed;
                }
            }
            ok = result != Insert::Failed;
            results[i] = result;
            if (result == Insert::Added) {
                rows[i] = sqlite3_last_insert_rowid(db);
                if (arrival.before) {
                    if (*arrival.before != placedMark) {
                        placedMark = *arrival.before;
                        placedBefore.clear();
                    }
                    placedBefore.insert(keyOf(chatter, message.from(), message.messageId()));
                }
            } else if (result == Insert::Duplicate) {
                rows[i] = seqOf(message);
            }
        }
        ok = ok && placeInTheirSeconds(arrivals, results, rows);
        if (ok && reached) ok = writePosition(*reached);
        if (ok && exec("COMMIT") == SQLITE_OK) {
            live.insert(brought.begin(), brought.end());
            return results;
        }
        exec("ROLLBACK");
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            arrivals[i].message->setTimestamp(stamps[i]);
        }
        return std::vector<Insert>(arrivals.size(), Insert::Failed);
    }

    std::optional<std::int64_t> seqOf(const IMMessage& message) {
        Use use{prepare("SELECT seq FROM messages WHERE chatter = ? AND sender = ? AND id = ?")};
        if (!use) return std::nullopt;
        use.bind(1, message.conversationChatter())
            .bind(2, message.from())
            .bind(3, message.messageId());
        if (stepped(use) != SQLITE_ROW) return std::nullopt;
        return use.integer(0);
    }

    // A stamp of whole seconds says only the second. Within it, a message goes where the server
    // took it, as far as that is known: after the message before it in the same call (the
    // service hands them over in its order, messages stored already included), before a stored
    // one that comes after it in the call, and, read from before the login's batch
    // (Arrival::before), before everything stored since the login began but other such
    // messages; elsewhere after what the second holds (the live messages before it, dated to the
    // millisecond on arrival; its batch's earlier ones). The order is made with the times within
    // the second, arrival breaking ties: a message that must come after one of the same time
    // and an earlier arrival moves on by a millisecond.
    bool placeInTheirSeconds(std::vector<Arrival>& arrivals, const std::vector<Insert>& results,
                             const std::vector<std::optional<std::int64_t>>& rows) {
        std::vector<std::pair<std::string, std::int64_t>> seconds;
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            if (!placed(arrivals[i], results[i])) continue;
            std::pair<std::string, std::int64_t> second{arrivals[i].message->conversationChatter(),
                                                        arrivals[i].message->timestamp()};
            if (std::ranges::find(seconds, second) == seconds.end()) {
                seconds.push_back(std::move(second));
            }
        }
        for (const auto& [chatter, second] : seconds) {
            if (!placeInSecond(arrivals, results, rows, chatter, second)) return false;
        }
        return true;
    }

    // A message added now with a stamp of whole seconds: its place in its second is chosen.
    static bool placed(const Arrival& arrival, Insert result) {
        return result == Insert::Added && arrival.toTheSecond &&
               arrival.message->timestamp() % 1000 == 0;
    }

    bool placeInSecond(std::vector<Arrival>& arrivals, const std::vector<Insert>& results,
                       const std::vector<std::optional<std::int64_t>>& rows,
                       const std::string& chatter, std::int64_t second) {
        struct Row {
            std::int64_t seq = 0;
            std::int64_t time = 0;
            std::string key;
            // The arrival it stands for in this call (-1: none), and whether its place is
            // chosen now.
            std::ptrdiff_t arrival = -1;
            bool placing = false;
        };
        std::map<std::int64_t, std::size_t> arrivalOfRow;
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            if (rows[i] && arrivals[i].message->conversationChatter() == chatter) {
                arrivalOfRow[*rows[i]] = i;
            }
        }
        // The second's rows as they are listed now; those placed now apart.
        std::vector<Row> order;
        std::vector<Row> sequence;
        {
            Use use{
                prepare("SELECT seq, time, sender, id FROM messages WHERE chatter = ? AND "
                        "time >= ? AND time < ? ORDER BY time, seq")};
            if (!use) return false;
            use.bind(1, chatter).bind(2, second).bind(3, second + 1000);
            int code;
            while ((code = stepped(use)) == SQLITE_ROW) {
                Row row{use.integer(0), use.integer(1), keyOf(chatter, use.text(2), use.text(3))};
                if (const auto it = arrivalOfRow.find(row.seq); it != arrivalOfRow.end()) {
                    row.arrival = static_cast<std::ptrdiff_t>(it->second);
                    row.placing =
                        placed(arrivals[it->second], results[it->second]) && row.time == second;
                    sequence.push_back(row);
                }
                if (!row.placing) order.push_back(row);
            }
            if (code != SQLITE_DONE) return false;
        }
        std::ranges::sort(sequence, {}, &Row::arrival);
        const auto at = [&](const Row& row) {
            return std::ranges::find(order, row.seq, &Row::seq) - order.begin();
        };
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            const Row& row = sequence[k];
            if (!row.placing) continue;
            const std::optional<std::int64_t> mark = arrivals[row.arrival].before;
            // What the server is known to have taken after it.
            const auto comesAfter = [&](const Row& other) {
                // (Rows still to be placed are not in the order yet.)
                const bool laterInCall = other.arrival > row.arrival;
                const bool sinceTheLogin =
                    mark && other.seq > *mark && other.arrival < 0 &&
                    !(placedMark == *mark && placedBefore.contains(other.key));
                return laterInCall || sinceTheLogin;
            };
            std::ptrdiff_t from = k > 0 ? at(sequence[k - 1]) + 1 : 0;
            from = std::min<std::ptrdiff_t>(from, static_cast<std::ptrdiff_t>(order.size()));
            const auto next = std::find_if(order.begin() + from, order.end(), comesAfter);
            order.insert(next, row);
        }
        // Times that list them so, within the second.
        std::int64_t lastTime = std::numeric_limits<std::int64_t>::min();
        std::int64_t lastSeq = std::numeric_limits<std::int64_t>::min();
        for (Row& row : order) {
            std::int64_t time = std::max(row.time, lastTime);
            std::int64_t seq = row.seq;
            if (time == lastTime && seq < lastSeq) ++time;
            if (time >= second + 1000) {
                // The second is full: the arrival order, renumbered, places it.
                time = lastTime;
                seq = nextSeq();
                if (seq == 0) return false;
            }
            if (time != row.time || seq != row.seq) {
                Use move{prepare("UPDATE messages SET time = ?, seq = ? WHERE seq = ?")};
                if (!move || !ran(move.bind(1, time).bind(2, seq).bind(3, row.seq))) return false;
            }
            if (row.arrival >= 0) arrivals[row.arrival].message->setTimestamp(time);
            lastTime = time;
            lastSeq = seq;
        }
        return true;
    }

    // A sequence number after every row's; 0 when none can be read.
    std::int64_t nextSeq() {
        Use use{prepare("SELECT coalesce(max(seq), 0) + 1 FROM messages")};
        return use && stepped(use) == SQLITE_ROW ? use.integer(0) : 0;
    }

    bool writePosition(const IMArchivePosition& position) {
        Use use{
            prepare("INSERT OR REPLACE INTO archive_position(only, after, since) VALUES(1, ?, ?)")};
        return use && ran(use.bind(1, position.after).bind(2, position.since));
    }

    // A message deleted here: Duplicate when it comes again as it was, Clash when its sender
    // reused the id for another; nullopt when none of that conversation, sender and id was.
    // A message that carries the archive's id (`archiveId`) is known by it: it is the deleted
    // one only when that one had the same id, or, deleted without one, the same content.
    std::optional<Insert> deletedOne(const IMMessage& message, const std::string& digest,
                                     const std::string& archiveId) {
        if (deletedArchiveIds && !archiveId.empty()) {
            Use use{prepare("SELECT 1 FROM deleted_messages WHERE archive_id = ?")};
            if (use && stepped(use.bind(1, archiveId)) == SQLITE_ROW) return Insert::Duplicate;
        }
        Use use{prepare(deletedArchiveIds
                            ? "SELECT digest, archive_id FROM deleted_messages WHERE chatter = ? "
                              "AND sender = ? AND id = ?"
                            : "SELECT digest, NULL FROM deleted_messages WHERE chatter = ? AND "
                              "sender = ? AND id = ?")};
        if (!use) return std::nullopt;
        use.bind(1, message.conversationChatter())
            .bind(2, message.from())
            .bind(3, message.messageId());
        if (stepped(use) != SQLITE_ROW) return std::nullopt;
        // Another message the archive took under the same id: a new one.
        if (!archiveId.empty() && !use.isNull(1)) return std::nullopt;
        // A row an older store kept without a digest was the same message, whatever it held.
        if (use.isNull(0)) return Insert::Duplicate;
        const std::string stored = use.text(0);
        const bool older = stored.starts_with(kOlderRowDigest);
        return stored == (older ? olderRowDigest(message) : digest) ? Insert::Duplicate
                                                                    : Insert::Clash;
    }

    Insert insertRow(const IMMessage& message, const std::string& archiveId = {}) {
        Use use{prepare(archiveIds ? kInsertMessage : kInsertMessageWithoutArchiveId)};
        if (!use) return Insert::Failed;
        use.bind(1, message.messageId())
            .bind(2, message.conversationChatter())
            .bind(3, message.messageType())
            .bind(4, message.from())
            .bind(5, message.to())
            .bind(6, message.groupSenderName())
            .bind(7, message.timestamp())
            .bind(8, std::int64_t{message.isRead()})
            .bind(9, static_cast<std::int64_t>(message.deliveryState()))
            .bind(10, std::int64_t{message.requireEncryption()})
            .bind(11, encodeBodies(message));
        bindExt(use, 12, message.ext());
        const std::string digest = contentDigest(message);
        if (const std::optional<Insert> deleted = deletedOne(message, digest, archiveId)) {
            return *deleted;
        }
        use.bind(13, digest);
        if (archiveIds) {
            if (archiveId.empty()) {
                use.bindNull(14);
            } else {
                use.bind(14, archiveId);
            }
        }
        const int code = stepped(use);
        if (code == SQLITE_DONE) return Insert::Added;
        if (code == SQLITE_CONSTRAINT_UNIQUE) return sameOrClash(message, digest);
        Log::write(std::string("IM store: a message could not be written: ") +
                   sqlite3_errstr(code));
        return Insert::Failed;
    }

    // A row stored before digests were kept gets the digest of what it holds before this phone
    // changes it (a play mark, a state), without a play mark it may hold already
    // (olderRowDigest): its sender's resend is the same message still.
    bool keepFirstDigest(const IMMessage& message) {
        static const std::string sql = std::string("SELECT ") + kColumns +
                                       ", digest FROM messages WHERE chatter = ? AND sender = ? "
                                       "AND id = ?";
        std::string digest;
        {
            Use use{prepare(sql.c_str())};
            if (!use) return false;
            use.bind(1, message.conversationChatter())
                .bind(2, message.from())
                .bind(3, message.messageId());
            const int code = stepped(use);
            if (code == SQLITE_DONE) return true;
            if (code != SQLITE_ROW) return false;
            if (!use.isNull(12)) return true;
            digest = olderRowDigest(*readMessage(use));
        }
        Use use{
            prepare("UPDATE messages SET digest = ? WHERE chatter = ? AND sender = ? AND id = ? "
                    "AND digest IS NULL")};
        if (!use) return false;
        use.bind(1, digest)
            .bind(2, message.conversationChatter())
            .bind(3, message.from())
            .bind(4, message.messageId());
        return ran(use);
    }

    // The message stored under the same conversation, sender and id: the same one again
    // (Duplicate) or another that its sender gave the same id (Clash). A row stored before
    // digests were kept is compared by the content it holds now, both without a play mark; one
    // that was changed here since has the digest of what it held before (keepFirstDigest).
    Insert sameOrClash(const IMMessage& message, const std::string& digest) {
        static const std::string sql = std::string("SELECT ") + kColumns +
                                       ", digest FROM messages WHERE chatter = ? AND sender = ? "
                                       "AND id = ?";
        Use use{prepare(sql.c_str())};
        if (!use) return Insert::Failed;
        use.bind(1, message.conversationChatter())
            .bind(2, message.from())
            .bind(3, message.messageId());
        if (stepped(use) != SQLITE_ROW) return Insert::Failed;
        const std::string stored =
            use.isNull(12) ? olderRowDigest(*readMessage(use)) : use.text(12);
        const bool older = stored.starts_with(kOlderRowDigest);
        return stored == (older ? olderRowDigest(message) : digest) ? Insert::Duplicate
                                                                    : Insert::Clash;
    }

    // The attachment files of a conversation's messages.
    std::vector<fs::path> filesOf(const std::string& chatter) const {
        std::vector<fs::path> paths;
        Use use{prepare("SELECT bodies FROM messages WHERE chatter = ?")};
        if (!use) return paths;
        use.bind(1, chatter);
        while (stepped(use) == SQLITE_ROW) {
            auto records = Json::decode(use.text(0));
            if (!records || !records->isArray()) continue;
            for (const Value& record : *records->asArray()) {
                auto body = IMMessageBody::fromLocalRecord(record, files);
                if (!body) continue;
                if (!body->localPath.empty()) paths.emplace_back(body->localPath);
                if (!body->thumbnailLocalPath.empty()) paths.emplace_back(body->thumbnailLocalPath);
            }
        }
        return paths;
    }

    bool removeLocked(const std::vector<std::string>& chatters, bool deleteMessages,
                      std::vector<fs::path>& unused) {
        if (!usable() || exec("BEGIN") != SQLITE_OK) return false;
        bool ok = true;
        for (const std::string& chatter : chatters) {
            live.erase(chatter);
            if (!deleteMessages) {
                Use use{prepare("UPDATE conversations SET removed = 1 WHERE chatter = ?")};
                ok = ok && use && ran(use.bind(1, chatter));
                continue;
            }
            std::vector<fs::path> found = filesOf(chatter);
            unused.insert(unused.end(), found.begin(), found.end());
            // What is left of them keeps them deleted when the service hands them over again.
            Use left{prepare(
                deletedArchiveIds && archiveIds
                    ? "INSERT OR REPLACE INTO deleted_messages(chatter, sender, id, digest, "
                      "archive_id, time) SELECT chatter, sender, id, digest, archive_id, time "
                      "FROM messages WHERE chatter = ?"
                    : "INSERT OR REPLACE INTO deleted_messages(chatter, sender, id, digest) "
                      "SELECT chatter, sender, id, digest FROM messages WHERE chatter = ?")};
            // (A store that could not gain the table, a full disk, deletes them all the same.)
            if (left) ok = ok && ran(left.bind(1, chatter));
            Use messages{prepare("DELETE FROM messages WHERE chatter = ?")};
            ok = ok && messages && ran(messages.bind(1, chatter));
            Use conversation{prepare("DELETE FROM conversations WHERE chatter = ?")};
            ok = ok && conversation && ran(conversation.bind(1, chatter));
        }
        if (ok && deleteMessages) ok = forgetLongDeleted();
        if (!ok || exec("COMMIT") != SQLITE_OK) {
            exec("ROLLBACK");
            live.clear();
            unused.clear();
            return false;
        }
        return true;
    }

    // A deleted message the service can no longer hand over again is forgotten: every reading
    // of the archive starts at the position (or, from a store that has none, a span back from
    // now shorter than kDeletedKeptFor), and the position moves on only after what it passes.
    bool forgetLongDeleted() {
        if (!deletedArchiveIds) return true;
        std::int64_t from = nowMilliseconds();
        {
            Use use{prepare("SELECT since FROM archive_position")};
            if (use && stepped(use) == SQLITE_ROW) from = std::min(from, use.integer(0));
        }
        Use forget{prepare("DELETE FROM deleted_messages WHERE time < ?")};
        const auto kept = static_cast<std::int64_t>(kDeletedKeptFor * 1000);
        return forget && ran(forget.bind(1, from - kept));
    }

    // The newest row's sequence number (0: none).
    std::int64_t lastSeq() {
        Use use{prepare("SELECT coalesce(max(seq), 0) FROM messages")};
        return use && stepped(use) == SQLITE_ROW ? use.integer(0) : 0;
    }
};

IMStore::IMStore(fs::path folder, SalvageRunner runSalvage, SalvageStep onSalvageStep)
    : impl_(std::make_shared<Impl>()) {
    impl_->folder = std::move(folder);
    impl_->files = impl_->folder / "files";
    impl_->runSalvage = std::move(runSalvage);
    impl_->onStep = std::move(onSalvageStep);
    std::lock_guard lock(impl_->mutex);
    impl_->open();
}

IMStore::~IMStore() = default;

std::string IMStore::contentDigest(const IMMessage& message) {
    return digestWith(message, message.ext());
}

const fs::path& IMStore::folder() const {
    return impl_->folder;
}

fs::path IMStore::filesFolder() const {
    return impl_->files;
}

std::optional<Error> IMStore::openError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->openError;
}

std::optional<Error> IMStore::migrationError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->migrationError;
}

bool IMStore::isSalvaging() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->salvaging;
}

bool IMStore::isOpen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->usable();
}

void IMStore::close() {
    std::lock_guard lock(impl_->mutex);
    impl_->closeLocked();
}

IMStore::Insert IMStore::addMessage(const IMMessage& message) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] { return impl_->insert(message); });
}

std::vector<IMStore::Insert> IMStore::addReceived(std::vector<Arrival>& arrivals,
                                                  const std::optional<IMArchivePosition>& reached,
                                                  const Rename& renamed) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] { return impl_->insertAll(arrivals, reached, renamed); });
}

bool IMStore::updateMessage(const IMMessage& message) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        if (!impl_->usable()) return false;
        if (!impl_->keepFirstDigest(message)) return false;
        Use use{
            impl_->prepare("UPDATE messages SET is_read = ?, state = ?, bodies = ?, ext = ? "
                           "WHERE chatter = ? AND sender = ? AND id = ?")};
        if (!use) return false;
        use.bind(1, std::int64_t{message.isRead()})
            .bind(2, static_cast<std::int64_t>(message.deliveryState()))
            .bind(3, impl_->encodeBodies(message))
            .bind(5, message.conversationChatter())
            .bind(6, message.from())
            .bind(7, message.messageId());
        Impl::bindExt(use, 4, message.ext());
        return impl_->ran(use) && sqlite3_changes(impl_->db) == 1;
    });
}

bool IMStore::updateExt(const IMMessage& message) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        if (!impl_->usable()) return false;
        if (!impl_->keepFirstDigest(message)) return false;
        Use use{impl_->prepare(
            "UPDATE messages SET ext = ? WHERE chatter = ? AND sender = ? AND id = ?")};
        if (!use) return false;
        Impl::bindExt(use, 1, message.ext());
        use.bind(2, message.conversationChatter())
            .bind(3, message.from())
            .bind(4, message.messageId());
        return impl_->ran(use) && sqlite3_changes(impl_->db) == 1;
    });
}

IMMessagePtr IMStore::message(const std::string& chatter, const std::string& sender,
                              const std::string& messageId) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&]() -> IMMessagePtr {
        if (!impl_->usable()) return nullptr;
        static const std::string sql = std::string("SELECT ") + kColumns +
                                       " FROM messages WHERE chatter = ? AND sender = ? AND id = ?";
        Use use{impl_->prepare(sql.c_str())};
        if (!use) return nullptr;
        use.bind(1, chatter).bind(2, sender).bind(3, messageId);
        return impl_->stepped(use) == SQLITE_ROW ? impl_->readMessage(use) : nullptr;
    });
}

std::vector<IMMessagePtr> IMStore::deliveringMessages() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        std::vector<IMMessagePtr> list;
        if (!impl_->usable()) return list;
        static const std::string sql =
            std::string("SELECT ") + kColumns + " FROM messages WHERE state = 1 ORDER BY seq";
        Use use{impl_->prepare(sql.c_str())};
        return use ? impl_->readAll(use) : list;
    });
}

IMMessagePtr IMStore::latestMessage(const std::string& chatter) const {
    auto newest = messagesBefore(chatter, std::numeric_limits<std::int64_t>::max(), 1);
    return newest.empty() ? nullptr : newest.front();
}

std::vector<IMMessagePtr> IMStore::messagesBefore(const std::string& chatter, std::int64_t before,
                                                  std::size_t limit) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        std::vector<IMMessagePtr> page;
        if (!impl_->usable() || limit == 0) return page;
        static const std::string sql = std::string("SELECT ") + kColumns +
                                       " FROM messages WHERE chatter = ? AND time < ? "
                                       "ORDER BY time DESC, seq DESC LIMIT ?";
        Use use{impl_->prepare(sql.c_str())};
        if (!use) return page;
        const auto max = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
        use.bind(1, chatter)
            .bind(2, before)
            .bind(3, static_cast<std::int64_t>(std::min(limit, max)));
        page = impl_->readAll(use);
        std::reverse(page.begin(), page.end());
        return page;
    });
}

std::vector<IMMessagePtr> IMStore::messagesBefore(const IMMessage& message,
                                                  std::size_t limit) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        std::vector<IMMessagePtr> page;
        if (!impl_->usable() || limit == 0) return page;
        // Through the time index (its entries end with the sequence number), from the message's
        // place on: as fast with a long history as with a short one.
        static const std::string sql =
            std::string("SELECT ") + kColumns +
            " FROM messages WHERE chatter = ?1 AND (time, seq) < (?2, coalesce((SELECT seq "
            "FROM messages WHERE chatter = ?1 AND sender = ?3 AND id = ?4), -1)) "
            "ORDER BY time DESC, seq DESC LIMIT ?5";
        Use use{impl_->prepare(sql.c_str())};
        if (!use) return page;
        const auto max = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
        use.bind(1, message.conversationChatter())
            .bind(2, message.timestamp())
            .bind(3, message.from())
            .bind(4, message.messageId())
            .bind(5, static_cast<std::int64_t>(std::min(limit, max)));
        page = impl_->readAll(use);
        std::reverse(page.begin(), page.end());
        return page;
    });
}

std::int64_t IMStore::unreadCount(const std::string& chatter) const {
    return impl_->countFor("SELECT count(*) FROM messages WHERE chatter = ? AND is_read = 0",
                           chatter);
}

std::int64_t IMStore::messageCount(const std::string& chatter) const {
    return impl_->countFor("SELECT count(*) FROM messages WHERE chatter = ?", chatter);
}

std::int64_t IMStore::totalUnreadCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&]() -> std::int64_t {
        if (!impl_->usable()) return 0;
        Use use{
            impl_->prepare("SELECT count(*) FROM messages JOIN conversations USING (chatter) "
                           "WHERE messages.is_read = 0 AND conversations.removed = 0")};
        return use && impl_->stepped(use) == SQLITE_ROW ? use.integer(0) : 0;
    });
}

bool IMStore::markAllRead(const std::string& chatter, bool read) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        if (!impl_->usable()) return false;
        // Marking read goes through the unread index, so a long read conversation costs
        // nothing (an inequality would visit, and cache, every one of its messages).
        Use use{impl_->prepare(
            read ? "UPDATE messages SET is_read = 1 WHERE chatter = ? AND is_read = 0"
                 : "UPDATE messages SET is_read = 0 WHERE chatter = ? AND is_read <> 0")};
        return use && impl_->ran(use.bind(1, chatter));
    });
}

bool IMStore::markRead(const std::string& chatter, const std::string& messageId, bool read) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        if (!impl_->usable()) return false;
        Use use{impl_->prepare("UPDATE messages SET is_read = ? WHERE chatter = ? AND id = ?")};
        if (!use) return false;
        return impl_->ran(use.bind(1, std::int64_t{read}).bind(2, chatter).bind(3, messageId)) &&
               sqlite3_changes(impl_->db) > 0;
    });
}

std::vector<IMStore::Conversation> IMStore::conversations() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        std::vector<Conversation> list;
        if (!impl_->usable()) return list;
        Use use{impl_->prepare("SELECT chatter, type FROM conversations WHERE removed = 0")};
        if (!use) return list;
        while (impl_->stepped(use) == SQLITE_ROW) list.push_back({use.text(0), use.integer(1)});
        return list;
    });
}

std::vector<IMStore::Summary> IMStore::summaries(std::size_t recent) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] {
        std::vector<Summary> list;
        if (!impl_->usable()) return list;
        // Each conversation's newest messages through the time index, and the unread counts
        // through the index of unread messages: no pass over the whole history.
        static const std::string sql =
            std::string("SELECT c.chatter, c.type, coalesce(u.unread, 0), m.seq IS NULL, ") +
            "m.id, m.chatter, m.chat_type, m.sender, m.receiver, m.group_sender, m.time, "
            "m.is_read, m.state, m.encrypted, m.bodies, m.ext "
            "FROM conversations c "
            "LEFT JOIN (SELECT chatter, count(*) AS unread FROM messages WHERE is_read = 0 "
            "GROUP BY chatter) u ON u.chatter = c.chatter "
            "LEFT JOIN messages m ON m.seq IN (SELECT seq FROM messages WHERE chatter = c.chatter "
            "ORDER BY time DESC, seq DESC LIMIT ?) "
            "WHERE c.removed = 0 ORDER BY c.chatter, m.time DESC, m.seq DESC";
        Use use{impl_->prepare(sql.c_str())};
        if (!use) return list;
        const auto max = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
        use.bind(1, static_cast<std::int64_t>(std::min(recent, max)));
        while (impl_->stepped(use) == SQLITE_ROW) {
            const std::string chatter = use.text(0);
            if (list.empty() || list.back().conversation.chatter != chatter) {
                list.push_back({{chatter, use.integer(1)}, use.integer(2), {}});
            }
            if (use.integer(3) == 0) list.back().recent.push_back(impl_->readMessage(use, 4));
        }
        return list;
    });
}

bool IMStore::removeConversations(const std::vector<std::string>& chatters, bool deleteMessages) {
    std::vector<fs::path> unused;
    {
        std::lock_guard lock(impl_->mutex);
        const bool removed =
            impl_->attempt([&] { return impl_->removeLocked(chatters, deleteMessages, unused); });
        if (!removed) return false;
    }
    std::error_code ec;
    for (const fs::path& file : unused) fs::remove(file, ec);
    return true;
}

std::int64_t IMStore::mark() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&]() -> std::int64_t { return impl_->usable() ? impl_->lastSeq() : 0; });
}

std::optional<IMArchivePosition> IMStore::archivePosition() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&]() -> std::optional<IMArchivePosition> {
        if (!impl_->usable()) return std::nullopt;
        Use use{impl_->prepare("SELECT after, since FROM archive_position")};
        if (!use || impl_->stepped(use) != SQLITE_ROW) return std::nullopt;
        return IMArchivePosition{use.text(0), use.integer(1)};
    });
}

bool IMStore::setArchivePosition(const IMArchivePosition& position) {
    std::lock_guard lock(impl_->mutex);
    return impl_->attempt([&] { return impl_->usable() && impl_->writePosition(position); });
}

void IMStore::setSchemaVersionForTesting(int version) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) impl_->exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
}

void IMStore::setWritesFailForTesting(bool fail) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) impl_->exec(fail ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
}

}  // namespace sys
