#include "tools/demoservice/GoddessMemory.h"

#include "platform/foundation/Digest.h"

namespace demoservice {

GoddessMemory::GoddessMemory(StorePool& stores) : stores_(stores) {
    const StorePool::Lease lease = stores_.writer();
    lease.store().execute(kSchema);
}

bool GoddessMemory::answerOnce(const std::string& goddess, const std::string& sender,
                               const std::string& messageId, const std::string& content) {
    if (messageId.empty()) return true;
    const StorePool::Lease lease = stores_.writer();
    Store& store = lease.store();
    Store::Transaction transaction(store);
    const bool first =
        store.run(
            "INSERT OR IGNORE INTO goddess_answered (goddess, sender, message, content)"
            " VALUES (?, ?, ?, ?)",
            {goddess, sender, sys::Digest::sha1Hex(messageId), sys::Digest::sha1Hex(content)}) == 1;
    if (first) {
        store.run(
            "DELETE FROM goddess_answered WHERE goddess = ?1 AND sender = ?2 AND id <= (SELECT id"
            " FROM goddess_answered WHERE goddess = ?1 AND sender = ?2 ORDER BY id DESC"
            " LIMIT 1 OFFSET ?3)",
            {goddess, sender, kKeptPerSender});
    }
    transaction.commit();
    return first;
}

bool GoddessMemory::greetOnce(const std::string& goddess, const std::string& partner) {
    const StorePool::Lease lease = stores_.writer();
    return lease.store().run(
               "INSERT OR IGNORE INTO goddess_greeted (goddess, partner) VALUES (?, ?)",
               {goddess, partner}) == 1;
}

}  // namespace demoservice
