#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sys {

// The rows of an IM store's database file that SQLite calls damaged, read straight from the
// file format: every table leaf page (the newest committed version of it, from the file or its
// write-ahead log "<file>-wal") is read whatever the header, the schema page or the b-tree
// pages above it say, and its rows are taken by their shape (the columns of the store's
// messages, conversations and salvages tables). A row whose page, or a page of its overflow chain,
// is damaged is left out; nothing else is. Reads the files once, in time proportional to their
// size; no number read from them sizes anything, so what it keeps stays within their size.
struct SalvagedStore {
    struct Message {
        // The row's sequence number in the damaged file (its arrival order).
        std::int64_t seq = 0;
        std::string id;
        std::string chatter;
        std::int64_t chatType = 0;
        std::string sender;
        std::string receiver;
        std::string groupSender;
        std::int64_t time = 0;
        std::int64_t isRead = 0;
        std::int64_t state = 0;
        std::int64_t encrypted = 0;
        std::string bodies;
        std::optional<std::string> ext;
        // None in a row stored before digests were kept.
        std::optional<std::string> digest;
        // The service's archive id of a received message (none: it carried none, or its row
        // was stored before archive ids were kept).
        std::optional<std::string> archiveId;
    };
    struct Conversation {
        std::string chatter;
        std::int64_t type = 0;
        std::int64_t removed = 0;
    };

    // In sequence order, each sequence number once.
    std::vector<Message> messages;
    std::vector<Conversation> conversations;
    // The damaged files the store still owed a salvage (the rows of its salvages table: names
    // of files beside it), each once.
    std::vector<std::string> salvages;
    // The page size the file was read with (0: nothing could be read).
    std::size_t pageSize = 0;

    static SalvagedStore read(const std::filesystem::path& database);
    // The same from the bytes of the file and of its write-ahead log (empty: none).
    static SalvagedStore read(std::span<const std::uint8_t> file,
                              std::span<const std::uint8_t> wal);
};

}  // namespace sys
