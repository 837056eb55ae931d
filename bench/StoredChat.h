#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// What a benchmark's conversation holds when written straight into a store the kit made.
struct StoredChat {
    std::string chatter;  // the partner
    std::string me = "me";
    bool alternating = false;  // every other message, from the first, is mine
    bool read = true;
    std::string ext;  // the messages' extension (JSON); none when empty
    std::int64_t firstTime = 1'700'000'000'000;
    std::int64_t timeStep = 1;
    std::function<std::string(int)> text;  // the text of message i
};

// Writes `count` text messages of `chat` (ids "m0", "m1", ...) and its conversation row into the
// open store `db` in one transaction: far quicker than through the kit, for a store of tens of
// thousands of messages.
void writeStoredChat(sqlite3* db, int count, const StoredChat& chat);

// The same into the store file `database`.
void writeStoredChat(const std::filesystem::path& database, int count, const StoredChat& chat);
