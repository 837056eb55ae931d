/*
 * Fills an existing chat database with generated text messages for one chatter, plus that
 * chatter's conversation row. The overload taking a path opens the file and hands the connection
 * to the other, which writes both tables in one transaction, so SQLite commits once rather than
 * per message. The tables must already exist, since nothing here creates them.
 */
#include "bench/StoredChat.h"

#include "platform/foundation/Json.h"
#include "platform/kits/im/IMMessageBody.h"

void writeStoredChat(sqlite3* db, int count, const StoredChat& chat) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO messages(id, chatter, chat_type, sender, receiver, "
                       "group_sender, time, is_read, state, encrypted, bodies, ext) "
                       "VALUES(?, ?, 0, ?, ?, '', ?, ?, 2, 0, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        // With alternating set, even rows go from me to the chatter and odd ones come back (m0
        // mine, m1 theirs); otherwise the chatter sends them all.
        const bool mine = chat.alternating && i % 2 == 0;
        const std::string id = "m" + std::to_string(i);
        const std::string bodies = sys::Json::encode(
            sys::Value::array({sys::IMMessageBody::textBody(chat.text(i)).wireRecord()}));
        // SQLITE_TRANSIENT makes SQLite copy the text, as id and bodies die with each iteration;
        // the strings in chat outlive the statement, so SQLITE_STATIC suffices.
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, chat.chatter.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, mine ? chat.me.c_str() : chat.chatter.c_str(), -1,
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, mine ? chat.chatter.c_str() : chat.me.c_str(), -1,
                          SQLITE_STATIC);
        // Widened before multiplying; firstTime 1000 and timeStep 10 put m3 at 1030.
        sqlite3_bind_int64(insert, 5, chat.firstTime + std::int64_t{i} * chat.timeStep);
        sqlite3_bind_int(insert, 6, chat.read ? 1 : 0);
        sqlite3_bind_text(insert, 7, bodies.c_str(), -1, SQLITE_TRANSIENT);
        if (chat.ext.empty()) {
            sqlite3_bind_null(insert, 8);
        } else {
            sqlite3_bind_text(insert, 8, chat.ext.c_str(), -1, SQLITE_STATIC);
        }
        sqlite3_step(insert);
        // A stepped statement must be reset before it takes new bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* conversation = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR IGNORE INTO conversations(chatter, type, removed) "
                       "VALUES(?, 0, 0)",
                       -1, &conversation, nullptr);
    sqlite3_bind_text(conversation, 1, chat.chatter.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(conversation);
    sqlite3_finalize(conversation);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void writeStoredChat(const std::filesystem::path& database, int count, const StoredChat& chat) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file is not created.
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    writeStoredChat(db, count, chat);
    sqlite3_close(db);
}
