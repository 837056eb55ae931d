#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMConversation.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMPushOptions.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/IMTransport.h"
#include "platform/uikit/LocalNotification.h"

namespace sys {

class IMDelegates;

// The application events the IM client is told of.
enum class IMApplicationEvent {
    DidEnterBackground,
    WillEnterForeground,
    DidFinishLaunching,
    DidBecomeActive,
    WillResignActive,
    DidReceiveMemoryWarning,
    WillTerminate,
    ProtectedDataWillBecomeUnavailable,
    ProtectedDataDidBecomeAvailable,
};

// The instant-messaging service's client: logs one account in over its transport, sends and
// receives that account's messages, and keeps them in the account's local store
// (Library/IMStore/<account>/). Completions and delegate calls arrive on the main run loop.
// The login and connection state may be read from any thread, and so may the conversations.
class IMClient : private IMTransport::Listener {
public:
    // (login information {"username"}, error): success is information and no error.
    using LoginCompletion = BoundStep<void(const Value& loginInfo, std::optional<Error> error)>;
    using FetchCompletion = BoundStep<void(IMMessagePtr message, std::optional<Error> error)>;
    using Completion = BoundStep<void(std::optional<Error> error)>;

    // Thumbnails of pictures are at most this many pixels on their longer side.
    static constexpr int kThumbnailMaxPixels = 200;
    // Downloads larger than these are refused.
    static constexpr std::size_t kMaxThumbnailBytes = 512 * 1024;
    static constexpr std::size_t kMaxAttachmentBytes = 32 * 1024 * 1024;

    // The process's client, on the transport the settings choose (made on first use).
    static IMClient& shared();

    explicit IMClient(std::unique_ptr<IMTransport> transport);
    ~IMClient() override;
    IMClient(const IMClient&) = delete;
    IMClient& operator=(const IMClient&) = delete;

    // ---- The application.
    // The app key is kept and never logged.
    void registerApp(std::string appKey, std::string apnsCertName);
    bool isRegistered() const;
    std::string apnsCertName() const;
    void applicationDidFinishLaunching(const Value& launchOptions);
    void applicationEvent(IMApplicationEvent event);
    void registerDeviceToken(Data token);
    void failToRegisterDeviceToken(const Error& error);
    void receiveRemoteNotification(const Value& payload);
    void receiveLocalNotification(const LocalNotification& notification);

    // ---- The account.
    // Opens the account's local store at once (so that its data load even when the login
    // fails) and logs in over the transport.
    void asyncLogin(std::string username, std::string password, LoginCompletion completion);
    // Synchronous. Closes the local store; nothing more arrives for the account.
    std::optional<Error> logoff(bool unbindDeviceToken);
    // The end of the process (main thread): the session ends as at a logoff, except that
    // messages still on their way stay "delivering" in the store for the next run, and the
    // transport's threads are stopped and joined before this returns. Nothing arrives
    // afterwards, and nothing asked afterwards reaches the service.
    void shutdown();
    // Logged in: also while the connection is down and being tried again, and after
    // reconnecting gave up (the transport still tries now and then).
    bool isLoggedIn() const;
    bool isConnected() const;
    // Tries a lost connection at once (the network changed): nothing while it is up.
    void reconnectNow();
    // {"username": the account} while logged in, else none.
    Value loginInfo() const;
    // The account a login was last asked for (its store is open): the signed-in user's, whether
    // that login succeeded or not; "" once logged off.
    std::string currentUsername() const;
    // Automatic login: when on at a login, the client keeps that account's credentials in
    // memory (never on disk) and, when the application comes back to the foreground without a
    // connection, logs it in again by itself (didAutoLoginWithInfo). Off by default.
    bool isAutoLoginEnabled() const;
    void setIsAutoLoginEnabled(bool enabled);
    // Switches it off and forgets the kept credentials.
    void disableAutoLogin();

    // ---- The local store.
    // Brings the store to this client's format: an error when a newer client wrote it.
    std::optional<Error> migrateLocalData();
    void loadLocalData();
    // What went wrong when the store was opened (a damaged file replaced by a fresh store).
    std::optional<Error> localStoreError() const;
    // The stored conversations; with `appendToChat` they also become conversations().
    std::vector<IMConversationPtr> loadAllConversationsFromDatabase(bool appendToChat);
    std::vector<IMConversationPtr> conversations() const;
    // The stored conversations, as loadAllConversationsFromDatabase(true) makes them, each with
    // its unread count and its newest `recent` messages (newest first), read in one query.
    struct ConversationSummary {
        IMConversationPtr conversation;
        std::int64_t unread = 0;
        std::vector<IMMessagePtr> recent;
    };
    std::vector<ConversationSummary> loadConversationSummaries(std::size_t recent);
    // The conversation with that account (made, and listed, when new).
    IMConversationPtr conversationForChatter(const std::string& chatter,
                                             std::int64_t type = kIMOneToOneChat);
    bool removeConversation(const std::string& chatter, bool deleteMessages, bool appendToChat);
    bool removeConversations(const std::vector<std::string>& chatters, bool deleteMessages,
                             bool appendToChat);
    std::int64_t loadTotalUnreadMessagesCountFromDatabase() const;
    // Writes the message's extension (as it is now) to the local store only.
    bool updateMessageExtToDB(const IMMessage& message);

    // ---- Messages.
    // Fills in the sender and time, writes its attachments to the client's own files, keeps
    // the message in the store and then sends it; answers the same message at once. The
    // outcome reaches the delegates' didSendMessage: an error when the message could not be
    // stored (then nothing is sent) or sent. While the connection is being tried again, a
    // message (and one whose connection broke under it) stays "delivering" and goes, in order,
    // once the connection is back; it fails when the account logs off or reconnecting ends
    // without a connection. A new or resent message has the connection tried at once (not at
    // the transport's next try); after reconnecting ended, it fails if that try finds no
    // connection either. Messages a closed app left waiting for the
    // service are sent again, with the same id, after the next login.
    IMMessagePtr sendMessage(IMMessagePtr message);
    // Sends a stored message of this account again, with the same id (one that failed); the
    // outcome reaches didSendMessage as for a new one.
    void resendMessage(IMMessagePtr message);
    // The stored message of that conversation, sender and id; none when there is none.
    IMMessagePtr storedMessage(const std::string& chatter, const std::string& sender,
                               const std::string& messageId) const;
    // Downloads the message's main attachment (again); the delegates also hear of it.
    void asyncFetchMessageAttachments(IMMessagePtr message, FetchCompletion completion);

    // ---- Push options of the account.
    IMPushOptions pushOptions() const;
    void setPushOptions(IMPushOptions options);
    // Hands the options to the service; an error when logged out.
    void asyncUpdatePushOptions(Completion completion);
    void setApnsNickname(std::string nickname);

    // ---- Delegates: held weakly, told on the main run loop.
    void addDelegate(const std::weak_ptr<IMChatDelegate>& delegate);
    void removeDelegate(const IMChatDelegate* delegate);

    // ---- What the app asked, in order, as calls: "login(name)", "logoff(false)",
    // "migrateLocalData()", "loadLocalData()", "loadAllConversationsFromDatabase(true)",
    // "registerApp(cert)", "applicationEvent(n)" ... (never a key or a password). Kept only
    // once resetForTesting() ran: the app itself keeps nothing of it.
    std::vector<std::string> requests() const;

    // Logged off, no delegates, nothing recorded, first settings; requests() recorded from now.
    void resetForTesting();
    // Tests that point the IM settings elsewhere: the transport is made again from them (the
    // shared client's is made once, from the settings of its first use).
    void useConfiguredTransportForTesting();

private:
    struct PendingUpload;

    void transportDidReceive(std::vector<IMPacket> packets, bool offline) override;
    void transportDidLoseConnection(const Error& error) override;
    void transportDidReconnect(std::optional<Error> error) override;
    void transportDidReceiveKept(std::vector<IMPacket> packets) override;
    ArchiveStart transportArchiveStart() override;
    void transportDidReachArchive(IMArchivePosition reached) override;

    void record(std::string request);
    std::shared_ptr<IMStore> store() const;
    std::string account() const;
    // Runs `task` on the main run loop unless the client is gone by then.
    void post(std::function<void()> task) const;
    void openStore(const std::string& account);
    void endSession();
    void autoLogin();

    // Sending: attachments written to the client's files, uploaded one by one, then the packet.
    std::optional<Error> writeOutgoingFiles(IMMessage& message, const IMStore& store);
    void upload(IMMessagePtr message, std::shared_ptr<IMStore> store,
                std::shared_ptr<const std::vector<PendingUpload>> uploads, std::size_t next);
    void sendPacket(IMMessagePtr message, std::shared_ptr<IMStore> store);
    // Uploads what is not uploaded yet, then sends the packet.
    void startSending(IMMessagePtr message, std::shared_ptr<IMStore> store);
    // After a login: the messages a closed app left waiting, again with the same ids.
    void resendLeftovers();
    void finishSend(const IMMessagePtr& message, const std::shared_ptr<IMStore>& store,
                    std::optional<Error> error);
    // The packet the message goes out as: the one it first went out as in this session (made
    // from the message, with a copy of its extension, and kept at its first sending).
    IMPacket firstPacketOf(const IMMessage& message);
    // Whether the message was on its way (and now no longer is): an outcome of a send that
    // something else has settled meanwhile (a logoff, the end of reconnecting) changes nothing.
    bool takeSending(const IMMessage& message);
    // The send failed because the connection went (or was not there).
    static bool lostWithConnection(const Error& error);
    // The message waits, "delivering", for the connection's return.
    void keepWaiting(IMMessagePtr message);
    // The same for a new or resent message, which has the connection tried at once.
    void waitForTheConnection(IMMessagePtr message);
    // The account's stored messages still "delivering", oldest first: the very objects the
    // app holds for those that waited in this run, so their state changes where it looks.
    std::vector<IMMessagePtr> takeWaiting(const IMStore& store);
    // Every message of the account still waiting fails with `error` (its sender may resend it).
    void failWaiting(const Error& error);

    // Receiving.
    // What became of packets handed to keep(): the messages new to the store, and whether
    // every packet was kept (or a duplicate, or refused for good).
    struct Stored {
        std::vector<IMMessagePtr> added;
        bool settled = true;
    };
    // Stores the packets in one commit, with the archive's position the newest of them reached
    // (or one owed since), acknowledging each one settled so; when the store could not take
    // them they are tried again later, and no position is kept past them until they are stored.
    Stored keep(std::vector<IMPacket> packets);
    // The unread counts changed with the messages, and their attachments are fetched.
    void announceReceived(const std::vector<IMMessagePtr>& received);
    // The message a packet for this account brings, as the store takes it; none when the packet
    // is not one (refused for good).
    std::optional<IMStore::Arrival> arrivalOf(const IMPacket& packet, const IMStore& store);
    // Packets the store could not take are tried again a while later; their service keeps
    // them until then.
    void retryLater(std::vector<IMPacket> packets);
    void downloadAutomatically(const IMMessagePtr& message);
    void download(IMMessagePtr message, std::size_t body, bool thumbnail,
                  std::function<void(std::optional<Error>)> done);

    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::unique_ptr<IMTransport> transport_;
    std::shared_ptr<IMDelegates> delegates_;
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> connected_{false};
    // Reconnecting gave up and no connection came since.
    std::atomic<bool> gaveUp_{false};
    // shutdown() ran (main thread).
    bool shutDown_ = false;

    mutable std::mutex mutex_;
    std::shared_ptr<IMStore> store_;
    std::string account_;
    std::uint64_t session_ = 0;
    std::vector<IMConversationPtr> conversations_;
    std::string appKey_;
    std::string apnsCertName_;
    Data deviceToken_;
    IMPushOptions pushOptions_;
    bool autoLogin_ = false;
    std::optional<std::pair<std::string, std::string>> autoLoginCredentials_;
    bool autoLoginRunning_ = false;
    bool recordsRequests_ = false;
    std::vector<std::string> requests_;
    // "<chatter>\n<id>" of the messages on their way.
    std::set<std::string> sending_;
    // The same keys of messages waiting for the connection's return.
    std::map<std::string, IMMessagePtr> waiting_;
    // The same keys of messages sent and not yet confirmed in this session, with the packet
    // they first went out as: every later sending of the message in the session carries that
    // packet, whatever this phone marked on its own copy since. The session's end forgets them;
    // the next session sends a message as its stored row holds it, as the next run does.
    std::map<std::string, IMPacket> firstSent_;
    std::vector<IMPacket> unstored_;
    bool retryScheduled_ = false;
    // The newest position reached in the service's archive while messages before it waited
    // for the store: kept once they are stored.
    std::optional<IMArchivePosition> owedPosition_;
    // Where the store stood when the login under way began (IMStore::mark).
    std::int64_t loginMark_ = 0;
};

}  // namespace sys
