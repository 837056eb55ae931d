#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMArchivePosition.h"
#include "platform/kits/im/IMMessage.h"

namespace sys {

// One account's local store: its conversations and messages (with read marks, delivery
// states, bodies and extensions) in an SQLite database, and its attachment files. Thread-safe:
// the chat's queues read it while the main thread writes. Every query binds its values.
class IMStore {
public:
    struct Conversation {
        std::string chatter;
        std::int64_t type = 0;
        friend bool operator==(const Conversation&, const Conversation&) = default;
    };

    // What became of a message given to addMessage: stored, stored already (the same content
    // under the same conversation, sender and id), refused because another message of that
    // conversation and sender holds the id, or not written.
    enum class Insert { Added, Duplicate, Clash, Failed };

    static constexpr int kSchemaVersion = 3;
    static constexpr const char* kDatabaseName = "messages.sqlite";
    // The extension key of the play mark this phone writes into a received message's stored
    // extension: never what its sender sent.
    static constexpr const char* kPlayedMark = "isPlayed";
    // How long (seconds) what is left of a deleted message is kept before the archive's
    // position (or now, when that is earlier): longer than any reading of the archive goes back
    // before it (XmppTransport::kFirstReadingSpan), by a day for the phone's clock being off.
    static constexpr double kDeletedKeptFor = 8 * 24 * 3600.0;

    // Runs a salvage (see below) off the calling thread.
    using SalvageRunner = std::function<void(std::function<void()> salvage)>;
    // Called after each step of a rebuild or salvage that changes a file (a note written, a file
    // moved aside, the fresh store started, a batch of rows written or committed): where a test
    // ends the process to see that the next opening finishes the work.
    using SalvageStep = std::function<void()>;

    // Opens the store kept in `folder` (created, owner-only, when missing; its files and those
    // of "files" that others could read are made 0600): the database kDatabaseName and the
    // attachments folder "files". The file is not read through at
    // opening: once SQLite finds it damaged (then or later), it is moved aside
    // (kDatabaseName + ".damaged-<seconds since 1970>"), a fresh store starts at once, and a
    // salvage copies into it every row still on an intact page of the damaged file
    // (SalvagedStore), on `runSalvage` (the shared background queue when none); openError() says
    // so, with the number of messages kept once the salvage is done. A salvage cut short (the
    // process ended) is taken up again when the store is next opened.
    explicit IMStore(std::filesystem::path folder, SalvageRunner runSalvage = {},
                     SalvageStep onSalvageStep = {});
    ~IMStore();
    IMStore(const IMStore&) = delete;
    IMStore& operator=(const IMStore&) = delete;

    const std::filesystem::path& folder() const;
    std::filesystem::path filesFolder() const;
    // What went wrong when the store was opened: a damaged file replaced, or no store at all.
    std::optional<Error> openError() const;
    // The store was written by a newer version of the client: it is left untouched and unused.
    std::optional<Error> migrationError() const;
    bool isOpen() const;
    // The rows of a damaged file are still being copied into the fresh store.
    bool isSalvaging() const;
    // Every later call answers as an empty store.
    void close();

    // A message is known by its conversation, its sender and its id: Duplicate when that one is
    // stored already with the same content, Clash when the stored one's content differs (a
    // sender reused the id). A row an older store kept without a digest may hold the play mark
    // written here before the upgrade: it and the new message are compared without that mark
    // (an extension holding nothing else counts as none). The message and its conversation (a new
    // message brings back a removed one) are written in one durable commit.
    Insert addMessage(const IMMessage& message);
    // Received messages, and the position reached in the service's archive once they are kept,
    // in one durable commit: each Added, Duplicate or Clash, or all Failed (nothing written,
    // the position neither). Arrivals come in the order the service took them. A message
    // another of its sender's holds the id of is tried once more as `renamed` makes it (none:
    // refused as Clash), and stands in its arrival after. A message the service dated to the
    // second only (`toTheSecond`) takes its place in that second as the service took it, where
    // that is known (after the arrival before it, before a stored message that arrives after
    // it, and before what was stored since `before`, a mark(), when that is set); otherwise
    // after what its conversation holds of that second (its timestamp moves within the second
    // to say so). A message deleted here (removeConversations with its messages) stays
    // deleted: it counts as stored already; one that carries the service's archive id is known
    // by it, so a message that came with another archive id is new, whatever its id and text.
    struct Arrival {
        IMMessagePtr message;
        bool toTheSecond = false;
        // The service's archive id of the message ("" none).
        std::string archiveId{};
        // The service took it before every message stored since this mark() other than those
        // that came with the same mark.
        std::optional<std::int64_t> before{};
    };
    using Rename = std::function<IMMessagePtr(const IMMessage& clashing)>;
    std::vector<Insert> addReceived(std::vector<Arrival>& arrivals,
                                    const std::optional<IMArchivePosition>& reached,
                                    const Rename& renamed);
    // What a message carries from phone to phone (type, encryption, bodies in their wire form,
    // extension), as a digest: the same for a message sent again, whatever its time.
    static std::string contentDigest(const IMMessage& message);
    // Writes the read mark, delivery state, bodies and extension of the stored message of the
    // same conversation, sender and id.
    bool updateMessage(const IMMessage& message);
    bool updateExt(const IMMessage& message);

    IMMessagePtr message(const std::string& chatter, const std::string& sender,
                         const std::string& messageId) const;
    // Messages still waiting for the service to take them, oldest first.
    std::vector<IMMessagePtr> deliveringMessages() const;
    IMMessagePtr latestMessage(const std::string& chatter) const;
    // The newest `limit` messages of the conversation older than `before` (milliseconds since
    // 1970), oldest first.
    std::vector<IMMessagePtr> messagesBefore(const std::string& chatter, std::int64_t before,
                                             std::size_t limit) const;
    // The newest `limit` messages of the message's conversation that come before it (by time,
    // then by arrival), oldest first: the page above a list that starts with `message`.
    std::vector<IMMessagePtr> messagesBefore(const IMMessage& message, std::size_t limit) const;
    std::int64_t unreadCount(const std::string& chatter) const;
    std::int64_t messageCount(const std::string& chatter) const;
    // Over every conversation that is not removed.
    std::int64_t totalUnreadCount() const;
    bool markAllRead(const std::string& chatter, bool read);
    bool markRead(const std::string& chatter, const std::string& messageId, bool read);

    // The conversations that are not removed.
    std::vector<Conversation> conversations() const;
    // What a list of the conversations shows of each: its unread count and its newest
    // `recent` messages (newest first), for every conversation that is not removed, in one
    // query.
    struct Summary {
        Conversation conversation;
        std::int64_t unread = 0;
        std::vector<IMMessagePtr> recent;
    };
    std::vector<Summary> summaries(std::size_t recent) const;
    // In one transaction. Without `deleteMessages` a conversation only leaves the list (its
    // messages stay, and a new message brings it back); with it, its messages and their files go
    // too, and the service handing one of them over again does not bring it back (within
    // kDeletedKeptFor; what is left of messages deleted longer ago is forgotten then).
    bool removeConversations(const std::vector<std::string>& chatters, bool deleteMessages);

    // Where the store stands in the arrival of messages: Arrival::before.
    std::int64_t mark() const;

    // Where the reading of the service's archive got to: none until a first login set it (a
    // new store, or one an earlier version wrote). Set in one durable commit; false when it
    // could not be written.
    std::optional<IMArchivePosition> archivePosition() const;
    bool setArchivePosition(const IMArchivePosition& position);

    // Marks the file as written by another version of the client.
    void setSchemaVersionForTesting(int version);
    // While set, every write fails as a full disk would make it.
    void setWritesFailForTesting(bool fail);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace sys
