#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/demoservice/StorePool.h"

namespace demoservice {

// What the scripted goddesses remember across their own reconnects, the IM server's restarts
// and the service's: the messages each has answered and the people each has greeted. The IM
// server hands a message over again after a lost session, and a client resends one it is not
// sure went out; she answers each once. Her answers are kept until the IM server has them, so
// that one lost with a broken connection or a crashed server goes again; and where she got to
// in her message archive, so that what came while she was away is answered when she is back.
// Kept in the service's store (tables `goddess_answered`, `goddess_greeted`, `goddess_outbox`
// `goddess_archive` and `goddess_held`), used from the run loop's thread.
class GoddessMemory {
public:
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS goddess_answered ("
        " id INTEGER PRIMARY KEY,"
        " goddess TEXT NOT NULL,"
        " sender TEXT NOT NULL,"
        " message TEXT NOT NULL,"  // SHA-1 of the message id
        " content TEXT NOT NULL,"  // SHA-1 of the bodies and the extension
        " UNIQUE (goddess, sender, message, content));"
        "CREATE TABLE IF NOT EXISTS goddess_greeted ("
        " goddess TEXT NOT NULL,"
        " partner TEXT NOT NULL,"
        " PRIMARY KEY (goddess, partner));"
        "CREATE TABLE IF NOT EXISTS goddess_outbox ("
        " id INTEGER PRIMARY KEY,"
        " goddess TEXT NOT NULL,"
        " answer TEXT NOT NULL);"  // the packet as IMPacket::encode writes it
        "CREATE TABLE IF NOT EXISTS goddess_archive ("
        " goddess TEXT PRIMARY KEY,"
        " handled TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS goddess_held ("
        " goddess TEXT PRIMARY KEY)";
    // Messages remembered for each goddess and sender, the newest kept: a resend or a message
    // handed over again comes among the last few.
    static constexpr std::int64_t kKeptPerSender = 1000;

    // Creates the tables when the store has none. Throws StoreError.
    explicit GoddessMemory(StorePool& stores);

    // True the first time the message is seen, which it then counts as answered: a message of
    // the same sender with the same id and content is the same message. A message without an
    // id cannot be told from another: it is always new. Her `answers` to it are kept with it,
    // in the same transaction, until confirm(); their ids go to `kept`.
    bool answerOnce(const std::string& goddess, const std::string& sender,
                    const std::string& messageId, const std::string& content,
                    const std::vector<std::string>& answers = {},
                    std::vector<std::int64_t>* kept = nullptr);
    // Whether answerOnce counted the message already (it changes nothing).
    bool wasAnswered(const std::string& goddess, const std::string& sender,
                     const std::string& messageId, const std::string& content);

    // Her answers kept and not confirmed yet, oldest first: the IM server may not have them.
    struct KeptAnswer {
        std::int64_t id = 0;
        std::string answer;
    };
    std::vector<KeptAnswer> unconfirmed(const std::string& goddess);
    // The IM server has these answers: they are forgotten.
    void confirm(const std::vector<std::int64_t>& ids);

    // The archive id of the newest message she has dealt with ("" when none).
    std::string archiveHandled(const std::string& goddess);
    void setArchiveHandled(const std::string& goddess, const std::string& archiveId);
    // Whether a person has held her account since she last answered: what her archive got
    // meanwhile is that person's, whenever she comes back.
    bool heldByAPerson(const std::string& goddess);
    void setHeldByAPerson(const std::string& goddess, bool held);
    // True the first time for the pair, which it then counts as greeted.
    bool greetOnce(const std::string& goddess, const std::string& partner);

private:
    StorePool& stores_;
};

}  // namespace demoservice
