/*
 * Keeps the goddesses' state in SQL tables, each method holding the pool's writer lease until it
 * returns, even to read. Answers enter the outbox in answerOnce, are read back by unconfirmed and
 * leave through confirm. The one-time checks rest on the tables' unique keys: INSERT OR IGNORE
 * changes one row for something new and none for a repeat, so looking and marking are a single
 * statement.
 */
#include "tools/demoservice/GoddessMemory.h"

#include "platform/foundation/Digest.h"

namespace demoservice {

// The pool is held by reference and must outlive this object. The schema creates only tables that
// do not exist, so the rows of an earlier run stay.
GoddessMemory::GoddessMemory(StorePool& stores) : stores_(stores) {
    const StorePool::Lease lease = stores_.writer();
    lease.store().execute(kSchema);
}

// The mark and the answers are committed together: a mark kept alone would make a resend look
// answered although its answers were lost. A repeat stores nothing and leaves `kept` as it was.
// Ids are appended before the commit, so they count only once the call has returned.
bool GoddessMemory::answerOnce(const std::string& goddess, const std::string& sender,
                               const std::string& messageId, const std::string& content,
                               const std::vector<std::string>& answers,
                               std::vector<std::int64_t>* kept) {
    const StorePool::Lease lease = stores_.writer();
    Store& store = lease.store();
    Store::Transaction transaction(store);
    // An empty id skips the insert altogether, so such a message leaves no row. The hashes must be
    // made the same way in wasAnswered, or it would find nothing.
    const bool first =
        messageId.empty() ||
        store.run(
            "INSERT OR IGNORE INTO goddess_answered (goddess, sender, message, content)"
            " VALUES (?, ?, ?, ?)",
            {goddess, sender, sys::Digest::sha1Hex(messageId), sys::Digest::sha1Hex(content)}) == 1;
    if (first) {
        for (const std::string& answer : answers) {
            store.run("INSERT INTO goddess_outbox (goddess, answer) VALUES (?, ?)",
                      {goddess, answer});
            // Read before the next insert replaces it.
            if (kept) kept->push_back(store.lastInsertId());
        }
    }
    // Only a new row can exceed the limit. Newest first, OFFSET 1000 lands on the 1001st row: with
    // ids 1 to 1001 that is id 1, deleted along with anything older. With 1000 rows or fewer the
    // subquery gives NULL, and nothing is deleted.
    if (first && !messageId.empty()) {
        store.run(
            "DELETE FROM goddess_answered WHERE goddess = ?1 AND sender = ?2 AND id <= (SELECT id"
            " FROM goddess_answered WHERE goddess = ?1 AND sender = ?2 ORDER BY id DESC"
            " LIMIT 1 OFFSET ?3)",
            {goddess, sender, kKeptPerSender});
    }
    transaction.commit();
    return first;
}

bool GoddessMemory::wasAnswered(const std::string& goddess, const std::string& sender,
                                const std::string& messageId, const std::string& content) {
    // Agrees with answerOnce, which takes a message without an id as new each time.
    if (messageId.empty()) return false;
    const StorePool::Lease lease = stores_.writer();
    return lease.store()
        .queryOne(
            "SELECT 1 FROM goddess_answered WHERE goddess = ? AND sender = ? AND message = ? AND"
            " content = ?",
            {goddess, sender, sys::Digest::sha1Hex(messageId), sys::Digest::sha1Hex(content)})
        .has_value();
}

std::vector<GoddessMemory::KeptAnswer> GoddessMemory::unconfirmed(const std::string& goddess) {
    const StorePool::Lease lease = stores_.writer();
    std::vector<KeptAnswer> answers;
    for (const Row& row : lease.store().query(
             "SELECT id, answer FROM goddess_outbox WHERE goddess = ? ORDER BY id", {goddess})) {
        answers.push_back({row.get("id").asInt(), row.get("answer").asString()});
    }
    return answers;
}

void GoddessMemory::confirm(const std::vector<std::int64_t>& ids) {
    const StorePool::Lease lease = stores_.writer();
    Store& store = lease.store();
    Store::Transaction transaction(store);
    for (const std::int64_t id : ids) store.run("DELETE FROM goddess_outbox WHERE id = ?", {id});
    transaction.commit();
}

std::string GoddessMemory::archiveHandled(const std::string& goddess) {
    const StorePool::Lease lease = stores_.writer();
    const auto row =
        lease.store().queryOne("SELECT handled FROM goddess_archive WHERE goddess = ?", {goddess});
    return row ? row->get("handled").asString() : std::string();
}

// The new id replaces the old one without a comparison, so an older id would move her back in the
// archive.
void GoddessMemory::setArchiveHandled(const std::string& goddess, const std::string& archiveId) {
    const StorePool::Lease lease = stores_.writer();
    lease.store().run(
        "INSERT INTO goddess_archive (goddess, handled) VALUES (?, ?)"
        " ON CONFLICT (goddess) DO UPDATE SET handled = excluded.handled",
        {goddess, archiveId});
}

bool GoddessMemory::heldByAPerson(const std::string& goddess) {
    const StorePool::Lease lease = stores_.writer();
    return lease.store()
        .queryOne("SELECT 1 AS held FROM goddess_held WHERE goddess = ?", {goddess})
        .has_value();
}

// The row's presence is the flag. Setting the same state twice changes nothing: the insert is
// ignored, or the delete matches no row.
void GoddessMemory::setHeldByAPerson(const std::string& goddess, bool held) {
    const StorePool::Lease lease = stores_.writer();
    lease.store().run(held ? "INSERT OR IGNORE INTO goddess_held (goddess) VALUES (?)"
                           : "DELETE FROM goddess_held WHERE goddess = ?",
                      {goddess});
}

bool GoddessMemory::greetOnce(const std::string& goddess, const std::string& partner) {
    const StorePool::Lease lease = stores_.writer();
    return lease.store().run(
               "INSERT OR IGNORE INTO goddess_greeted (goddess, partner) VALUES (?, ?)",
               {goddess, partner}) == 1;
}

}  // namespace demoservice
