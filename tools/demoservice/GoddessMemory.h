#pragma once

#include <cstdint>
#include <string>

#include "tools/demoservice/StorePool.h"

namespace demoservice {

// What the scripted goddesses remember across their own reconnects, the IM server's restarts
// and the service's: the messages each has answered and the people each has greeted. The IM
// server hands a message over again after a lost session, and a client resends one it is not
// sure went out; she answers each once. Kept in the service's store (tables
// `goddess_answered` and `goddess_greeted`), used from the run loop's thread.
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
        " PRIMARY KEY (goddess, partner))";
    // Messages remembered for each goddess and sender, the newest kept: a resend or a message
    // handed over again comes among the last few.
    static constexpr std::int64_t kKeptPerSender = 1000;

    // Creates the tables when the store has none. Throws StoreError.
    explicit GoddessMemory(StorePool& stores);

    // True the first time the message is seen, which it then counts as answered: a message of
    // the same sender with the same id and content is the same message. A message without an
    // id cannot be told from another: it is always new.
    bool answerOnce(const std::string& goddess, const std::string& sender,
                    const std::string& messageId, const std::string& content);
    // True the first time for the pair, which it then counts as greeted.
    bool greetOnce(const std::string& goddess, const std::string& partner);

private:
    StorePool& stores_;
};

}  // namespace demoservice
