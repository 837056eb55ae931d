/*
 * Runs one account's chat between a transport, a local store and the app's delegates. A message to
 * send gets its files written and its row stored, then goes through startSending, upload and
 * sendPacket to finishSend; while the connection is down it waits and is picked up by
 * resendLeftovers. Received packets go through keep, which stores them and only then acknowledges
 * them, before delegates hear of them and downloads start. Login opens the store first, and
 * endSession drops everything that belongs to the account. mutex_ guards the shared lists and is
 * released before delegates are called; session_ tells late login answers from current ones.
 */
#include "platform/kits/im/IMClient.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>
#include <regex>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMDelegates.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMStore.h"
#include "platform/uikit/BitmapContext.h"

namespace sys {
namespace fs = std::filesystem;

namespace {

// Attachments and thumbnails are written with these permissions: the owner may read and write
// them, nobody else.
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
constexpr double kThumbnailQuality = 0.7;
// A picture a peer calls a thumbnail is scaled down only up to this size; beyond, it is refused
// before it is decoded.
constexpr std::int64_t kMaxThumbnailSourcePixels = 2048 * 2048;
// arrivalOf drops a received packet whose id is longer than this.
constexpr std::size_t kMaxMessageIdLength = 128;
// A received message the store could not take is tried again after this many seconds.
constexpr double kStoreRetryDelay = 1.0;

// The one key of sending_, waiting_ and firstSent_, so a message found in one can be looked up in
// the others. The line break keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would
// be the same key.
std::string sendingKey(const IMMessage& message) {
    return message.conversationChatter() + "\n" + message.messageId();
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

const char* eventName(IMApplicationEvent event) {
    switch (event) {
        case IMApplicationEvent::DidEnterBackground:
            return "DidEnterBackground";
        case IMApplicationEvent::WillEnterForeground:
            return "WillEnterForeground";
        case IMApplicationEvent::DidFinishLaunching:
            return "DidFinishLaunching";
        case IMApplicationEvent::DidBecomeActive:
            return "DidBecomeActive";
        case IMApplicationEvent::WillResignActive:
            return "WillResignActive";
        case IMApplicationEvent::DidReceiveMemoryWarning:
            return "DidReceiveMemoryWarning";
        case IMApplicationEvent::WillTerminate:
            return "WillTerminate";
        case IMApplicationEvent::ProtectedDataWillBecomeUnavailable:
            return "ProtectedDataWillBecomeUnavailable";
        case IMApplicationEvent::ProtectedDataDidBecomeAvailable:
            return "ProtectedDataDidBecomeAvailable";
    }
    return "";
}

// The account's folder name: the name itself when it is a plain one, else its digest.
std::string folderName(const std::string& account) {
    // The first character can't be a dot and a slash is not allowed at all, so "..", ".x" and
    // "a/b" get a digest name instead of becoming a path. The longest plain name has 1 + 63 = 64
    // characters.
    static const std::regex plain("[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}");
    return std::regex_match(account, plain) ? account : "h" + Digest::md5Hex(account);
}

// A new file name of the client's own in `folder`.
std::string newFile(const fs::path& folder, const char* extension) {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    // The generator is shared by all callers, so drawing from it is done one at a time.
    std::lock_guard lock(mutex);
    for (;;) {
        // Sixteen hex digits of a 64-bit number and the closing null.
        char name[17];
        std::snprintf(name, sizeof name, "%016" PRIx64, static_cast<std::uint64_t>(random()));
        fs::path path = folder / (std::string(name) + extension);
        std::error_code ec;
        // The path is only looked up, not created: the file comes into being with the caller's own
        // write.
        if (!fs::exists(path, ec)) return path.string();
    }
}

const char* extensionOf(IMBodyType type) {
    switch (type) {
        case IMBodyType::Image:
            return ".jpg";
        case IMBodyType::Voice:
            return ".amr";
        case IMBodyType::Video:
            return ".mp4";
        default:
            return ".bin";
    }
}

// Width and height declared by PNG or JPEG bytes, read without decoding them.
std::optional<std::pair<std::int64_t, std::int64_t>> declaredSize(const Data& b) {
    // Reads two bytes, high one first: 0x01 0x02 gives 258. It doesn't check the range, so each
    // use below must have made sure of the length.
    auto be16 = [&](std::size_t i) { return (std::int64_t{b[i]} << 8) | b[i + 1]; };
    // In a PNG the width is in bytes 16 to 19 and the height in 20 to 23, hence at least 24 bytes.
    if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        return std::pair{(be16(16) << 16) | be16(18), (be16(20) << 16) | be16(22)};
    }
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    // Walks the JPEG's segments from behind the two start bytes. The furthest byte read in a step
    // is i + 8, which the condition keeps inside the data.
    for (std::size_t i = 2; i + 9 < b.size();) {
        if (b[i] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[i + 1];
        // Frame headers use the markers C0 to CF except C4, C8 and CC, which mean other things and
        // carry no size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // A frame header holds marker, length and precision (5 bytes), then the height, then the
        // width; so the width, returned first, is the later one.
        if (frame) return std::pair{be16(i + 7), be16(i + 5)};
        // The stored length counts its own two bytes but not the marker: a segment of length 16 at
        // i = 2 leads on to i = 20. Even a length of 0 moves on by 2, so the loop ends.
        i += 2 + static_cast<std::size_t>(be16(i + 2));
    }
    return std::nullopt;
}

// The picture itself when it is small enough, else a copy scaled down to fit.
ImagePtr boundedThumbnail(const ImagePtr& picture) {
    const int width = picture->pixels().width;
    const int height = picture->pixels().height;
    const int longer = std::max(width, height);
    // The same pointer is returned, not a copy: download compares it to see whether the bytes need
    // encoding again.
    if (longer <= IMClient::kThumbnailMaxPixels) return picture;
    const double factor = static_cast<double>(IMClient::kThumbnailMaxPixels) / longer;
    // The longer side becomes the limit and the other follows in proportion: four times the limit
    // by twice the limit becomes the limit by half of it. A very thin picture could round to 0 on
    // its short side, so each side is at least 1.
    const Size size{std::max(1.0, std::round(width * factor)),
                    std::max(1.0, std::round(height * factor))};
    BitmapContext context(size, 1);
    context.drawImage(*picture, Rect{{0, 0}, size});
    return context.image();
}

// Writes a JPEG of the picture into `folder`; none when it has no pixels.
std::optional<std::string> writeJpeg(const Image& picture, double quality, const fs::path& folder,
                                     std::int64_t* length = nullptr) {
    const Data jpeg = picture.jpegData(quality);
    if (jpeg.empty()) return std::nullopt;
    std::string path = newFile(folder, ".jpg");
    if (!writeFileAtomically(path, jpeg, kPrivateFile)) return std::nullopt;
    // Reported only after the file was written; on a failure the caller's value stays as it was.
    if (length) *length = static_cast<std::int64_t>(jpeg.size());
    return path;
}

Error writeFailure() {
    return imError(IMErrorCode::AttachmentFailed, "The attachment could not be written");
}

}  // namespace

// One attachment file to upload before the packet goes.
struct IMClient::PendingUpload {
    // An index rather than a pointer, because the bodies are copied out of the message afresh at
    // each upload step.
    std::size_t body;
    bool thumbnail;
};

IMClient& IMClient::shared() {
    static IMClient& client = []() -> IMClient& {
        static NoDestructor<IMClient> instance(IMTransport::makeConfigured());
        TestReset::add([] { instance->resetForTesting(); });
        // When the tests' resets have already run before the client's first use, this instance
        // missed its turn, so it is reset here at once.
        if (TestReset::hasRun()) instance->resetForTesting();
        return *instance;
    }();
    return client;
}

IMClient::IMClient(std::unique_ptr<IMTransport> transport)
    : transport_(std::move(transport)), delegates_(std::make_shared<IMDelegates>()) {
    // The client is the transport's listener from here on, so received packets and connection
    // changes arrive at the transportDid methods below.
    transport_->setListener(this);
}

IMClient::~IMClient() {
    // Detached before the logout, so nothing the transport reports while ending reaches a client
    // that is being destroyed.
    transport_->setListener(nullptr);
    transport_->logout();
    if (auto s = store()) s->close();
}

void IMClient::record(std::string request) {
    std::lock_guard lock(mutex_);
    // Requests are noted down for tests; resetForTesting turns this on.
    if (recordsRequests_) requests_.push_back(std::move(request));
}

std::vector<std::string> IMClient::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::shared_ptr<IMStore> IMClient::store() const {
    // Callers get a shared pointer of their own: the store object outlives endSession's swap for
    // as long as a send or download still holds it.
    std::lock_guard lock(mutex_);
    return store_;
}

std::string IMClient::account() const {
    std::lock_guard lock(mutex_);
    return account_;
}

void IMClient::post(std::function<void()> task) const {
    RunLoop::main().post(
        unbound([alive = std::weak_ptr<const bool>(alive_), task = std::move(task)] {
            // The task runs only while the client exists. That is what lets tasks posted this way
            // capture `this`.
            if (alive.lock()) task();
        }));
}

// ---- The application.

void IMClient::registerApp(std::string appKey, std::string apnsCertName) {
    // Before the lock, since record takes mutex_ itself. The certificate name is noted, the app
    // key is not.
    record("registerApp(" + apnsCertName + ")");
    std::lock_guard lock(mutex_);
    appKey_ = std::move(appKey);
    apnsCertName_ = std::move(apnsCertName);
}

bool IMClient::isRegistered() const {
    std::lock_guard lock(mutex_);
    return !appKey_.empty();
}

std::string IMClient::apnsCertName() const {
    std::lock_guard lock(mutex_);
    return apnsCertName_;
}

void IMClient::applicationDidFinishLaunching(const Value&) {
    record("applicationDidFinishLaunching()");
}

void IMClient::applicationEvent(IMApplicationEvent event) {
    record(std::string("applicationEvent(") + eventName(event) + ")");
    // Only a return to the foreground has an effect. autoLogin starts a login when one is due;
    // reconnectNow hurries the transport of an account that is logged in but cut off.
    if (event != IMApplicationEvent::WillEnterForeground) return;
    autoLogin();
    reconnectNow();
}

void IMClient::reconnectNow() {
    // After a give-up loggedIn_ is still true, so this works then too; a refused or logged-out
    // account isn't tried.
    if (loggedIn_ && !connected_) transport_->reconnectNow();
}

void IMClient::registerDeviceToken(Data token) {
    record("registerDeviceToken()");
    std::lock_guard lock(mutex_);
    deviceToken_ = std::move(token);
}

void IMClient::failToRegisterDeviceToken(const Error&) {
    record("failToRegisterDeviceToken()");
}

void IMClient::receiveRemoteNotification(const Value&) {
    record("receiveRemoteNotification()");
}

void IMClient::receiveLocalNotification(const LocalNotification&) {
    record("receiveLocalNotification()");
}

// ---- The account.

void IMClient::openStore(const std::string& name) {
    const fs::path folder = Paths::makeOwnFolder(Paths::library() / "IMStore") / folderName(name);
    {
        std::lock_guard lock(mutex_);
        // The same account again keeps its open store, and with it the conversation objects the
        // app may be holding.
        if (store_ && store_->folder() == folder && account_ == name) return;
    }
    // The rows of a damaged file are saved off the main thread; the lists hear of them as of
    // changed unread counts, and read the store again.
    auto salvageAside =
        [delegates = std::weak_ptr<IMDelegates>(delegates_)](std::function<void()> salvage) {
            DispatchQueue::global().async(unbound([delegates, salvage = std::move(salvage)] {
                salvage();
                IMDelegates::postToEach(delegates, [](IMChatDelegate& delegate) {
                    delegate.didUnreadMessagesCountChanged();
                });
            }));
        };
    // Opened before the lock is taken again, so others needing mutex_ don't wait for the file
    // work.
    auto opened = std::make_shared<IMStore>(folder, std::move(salvageAside));
    std::shared_ptr<IMStore> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(store_, opened);
        account_ = name;
        // These objects were made with the previous store, so they must not stay listed beside the
        // new one.
        conversations_.clear();
    }
    // Closed last and outside the lock, when store() already hands out the new one.
    if (previous) previous->close();
}

void IMClient::asyncLogin(std::string username, std::string password, LoginCompletion completion) {
    record("login(" + username + ")");
    if (username.empty()) {
        // Posted rather than called here, so the completion runs after asyncLogin has returned, as
        // it does in the next early exit.
        post([completion = std::move(completion)] {
            if (completion) completion({}, imError(IMErrorCode::LoginRefused, "IM login refused"));
        });
        return;
    }
    // Logging in again as the same account starts no new login: a broken connection is tried at
    // once and the present login is reported.
    if (loggedIn_ && account() == username) {
        reconnectNow();
        post([this, completion = std::move(completion)] {
            if (completion) completion(loginInfo(), std::nullopt);
        });
        return;
    }
    // Another account's session ends first: its store is closed and its waiting messages and
    // remembered credentials are dropped.
    if (loggedIn_) endSession();
    // The store is opened before the login, because the transport may ask for the archive's start
    // and hand over messages, and both need an open store.
    openStore(username);
    std::uint64_t session;
    {
        std::lock_guard lock(mutex_);
        // Each login has its own number, and endSession raises it too. If this login is 5 and a
        // logoff makes it 6 before the answer, the answer finds 5 != 6 and counts as failed.
        session = ++session_;
    }
    transport_->login(username, password,
                      [this, session, username, password,
                       completion = std::move(completion)](std::optional<Error> error) {
                          {
                              std::lock_guard lock(mutex_);
                              if (session != session_) {
                                  error = imError(IMErrorCode::NotLoggedIn,
                                                  "Logged off before the login ended");
                              } else if (!error) {
                                  // Kept only after a login that succeeded while automatic login
                                  // is on; autoLogin has nothing to work with otherwise.
                                  if (autoLogin_) autoLoginCredentials_ = {username, password};
                              }
                          }
                          if (!error) {
                              // Set before the completion is called, as loginInfo answers with an
                              // empty value while loggedIn_ is false.
                              loggedIn_ = true;
                              connected_ = true;
                              gaveUp_ = false;
                              resendLeftovers();
                          }
                          if (completion) completion(error ? Value() : loginInfo(), error);
                      });
}

void IMClient::endSession() {
    transport_->logout();
    std::shared_ptr<IMStore> closing;
    {
        std::lock_guard lock(mutex_);
        // Makes the answer of a login still under way stale, whichever of the two login methods
        // started it.
        ++session_;
        loggedIn_ = false;
        connected_ = false;
        gaveUp_ = false;
        // Taken out under the lock but closed after it, when no new caller can get this store any
        // more.
        closing = std::exchange(store_, nullptr);
        account_.clear();
        conversations_.clear();
        autoLoginCredentials_.reset();
        autoLoginRunning_ = false;
        // An upload or send that ends after this finds its key gone in takeSending, and neither
        // changes the message nor tells the delegates.
        sending_.clear();
        waiting_.clear();
        firstSent_.clear();
        // Dropping these loses nothing at the service: packets that couldn't be stored were not
        // acknowledged.
        unstored_.clear();
        owedPosition_.reset();
    }
    if (closing) closing->close();
}

void IMClient::shutdown() {
    record("shutdown()");
    // Messages still on their way stay "delivering" in the store: the next run sends them.
    endSession();
    transport_->shutdown();
    // Remembered for resetForTesting, which then makes a new transport instead of using this one
    // again.
    shutDown_ = true;
}

std::optional<Error> IMClient::logoff(bool unbindDeviceToken) {
    record("logoff(" + boolText(unbindDeviceToken) + ")");
    // Before endSession, which takes away the store and the account name that failWaiting needs.
    // Unlike at shutdown, unsent messages end as failed and aren't left for the next login.
    if (loggedIn_) failWaiting(imError(IMErrorCode::NotLoggedIn, "Logged off"));
    endSession();
    if (unbindDeviceToken) {
        std::lock_guard lock(mutex_);
        deviceToken_.clear();
    }
    return std::nullopt;
}

bool IMClient::isLoggedIn() const {
    return loggedIn_;
}

bool IMClient::isConnected() const {
    return connected_;
}

Value IMClient::loginInfo() const {
    if (!loggedIn_) return {};
    return Value::dictionary({{"username", account()}});
}

std::string IMClient::currentUsername() const {
    return account();
}

bool IMClient::isAutoLoginEnabled() const {
    std::lock_guard lock(mutex_);
    return autoLogin_;
}

void IMClient::setIsAutoLoginEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    autoLogin_ = enabled;
    // Switching it on again doesn't bring the credentials back: that takes another successful
    // asyncLogin.
    if (!enabled) autoLoginCredentials_.reset();
}

void IMClient::disableAutoLogin() {
    record("disableAutoLogin()");
    setIsAutoLoginEnabled(false);
}

void IMClient::autoLogin() {
    std::pair<std::string, std::string> credentials;
    std::uint64_t session;
    {
        std::lock_guard lock(mutex_);
        // Nothing to do when it is off, no login was remembered, the connection is up or another
        // automatic login is still running.
        if (!autoLogin_ || !autoLoginCredentials_ || connected_ || autoLoginRunning_) return;
        credentials = *autoLoginCredentials_;
        autoLoginRunning_ = true;
        // A new number also makes the answer of an earlier login stale, so only the latest one can
        // change the state.
        session = ++session_;
    }
    transport_->login(
        credentials.first, credentials.second, [this, session](std::optional<Error> error) {
            {
                std::lock_guard lock(mutex_);
                // An outdated answer is dropped without a word to the delegates, whereas
                // asyncLogin still calls its completion, with an error.
                if (session != session_) return;
                autoLoginRunning_ = false;
            }
            if (!error) {
                // The flags come first here too: both loginInfo below and the delegates see the
                // finished login.
                loggedIn_ = true;
                connected_ = true;
                gaveUp_ = false;
                resendLeftovers();
            }
            const Value info = error ? Value() : loginInfo();
            delegates_->forEach(
                [&](IMChatDelegate& delegate) { delegate.didAutoLoginWithInfo(info, error); });
        });
}

// ---- The local store.

std::optional<Error> IMClient::migrateLocalData() {
    record("migrateLocalData()");
    auto s = store();
    return s ? s->migrationError() : std::nullopt;
}

void IMClient::loadLocalData() {
    record("loadLocalData()");
}

std::optional<Error> IMClient::localStoreError() const {
    auto s = store();
    return s ? s->openError() : std::nullopt;
}

std::vector<IMConversationPtr> IMClient::loadAllConversationsFromDatabase(bool appendToChat) {
    record("loadAllConversationsFromDatabase(" + boolText(appendToChat) + ")");
    const auto s = store();
    std::vector<IMConversationPtr> loaded;
    if (!s) return loaded;
    // Read before the lock is taken, so the database work doesn't hold up other users of mutex_.
    const auto stored = s->conversations();
    std::lock_guard lock(mutex_);
    for (const IMStore::Conversation& c : stored) {
        // A conversation that is already listed is reused, so the app goes on with the object it
        // has instead of a second one for the same chatter.
        auto known = std::find_if(conversations_.begin(), conversations_.end(),
                                  [&](const auto& k) { return k->chatter() == c.chatter; });
        loaded.push_back(known != conversations_.end()
                             ? *known
                             : std::make_shared<IMConversation>(c.chatter, c.type, s, delegates_));
    }
    // Despite its name the flag makes the loaded list replace the present one; it isn't added to
    // it.
    if (appendToChat) conversations_ = loaded;
    return loaded;
}

std::vector<IMClient::ConversationSummary> IMClient::loadConversationSummaries(std::size_t recent) {
    const auto s = store();
    std::vector<ConversationSummary> loaded;
    if (!s) return loaded;
    // Counts and recent messages come with the list in one call to the store, instead of being
    // asked for conversation by conversation.
    auto stored = s->summaries(recent);
    std::lock_guard lock(mutex_);
    std::vector<IMConversationPtr> listed;
    for (IMStore::Summary& summary : stored) {
        const IMStore::Conversation& c = summary.conversation;
        auto known = std::find_if(conversations_.begin(), conversations_.end(),
                                  [&](const auto& k) { return k->chatter() == c.chatter; });
        IMConversationPtr conversation =
            known != conversations_.end()
                ? *known
                : std::make_shared<IMConversation>(c.chatter, c.type, s, delegates_);
        listed.push_back(conversation);
        loaded.push_back({std::move(conversation), summary.unread, std::move(summary.recent)});
    }
    // The list is replaced without a flag here: conversations the store doesn't name leave it.
    conversations_ = std::move(listed);
    return loaded;
}

std::vector<IMConversationPtr> IMClient::conversations() const {
    std::lock_guard lock(mutex_);
    return conversations_;
}

IMConversationPtr IMClient::conversationForChatter(const std::string& chatter, std::int64_t type) {
    std::lock_guard lock(mutex_);
    for (const auto& c : conversations_) {
        // Found by name alone; `type` matters only when a new conversation is made.
        if (c->chatter() == chatter) return c;
    }
    // store_ is null while no account's store is open, so a conversation made then has none. It is
    // listed in memory; no row is written here.
    auto made = std::make_shared<IMConversation>(chatter, type, store_, delegates_);
    conversations_.push_back(made);
    return made;
}

bool IMClient::removeConversation(const std::string& chatter, bool deleteMessages,
                                  bool appendToChat) {
    return removeConversations({chatter}, deleteMessages, appendToChat);
}

bool IMClient::removeConversations(const std::vector<std::string>& chatters, bool deleteMessages,
                                   bool appendToChat) {
    const auto s = store();
    // The store goes first: when it fails, or there is nothing to remove, the list in memory stays
    // as it is and no delegate is told.
    if (!s || chatters.empty() || !s->removeConversations(chatters, deleteMessages)) return false;
    if (appendToChat) {
        std::lock_guard lock(mutex_);
        std::erase_if(conversations_, [&](const auto& c) {
            return std::find(chatters.begin(), chatters.end(), c->chatter()) != chatters.end();
        });
    }
    // Posted to the delegates rather than called from here, so they hear of it after this method
    // has returned.
    IMDelegates::postToEach(
        delegates_, [](IMChatDelegate& delegate) { delegate.didUnreadMessagesCountChanged(); });
    return true;
}

std::int64_t IMClient::loadTotalUnreadMessagesCountFromDatabase() const {
    const auto s = store();
    return s ? s->totalUnreadCount() : 0;
}

bool IMClient::updateMessageExtToDB(const IMMessage& message) {
    const auto s = store();
    return s && s->updateExt(message);
}

// ---- Sending.

IMMessagePtr IMClient::sendMessage(IMMessagePtr message) {
    if (!message) return message;
    // Fetched once and passed along the whole send, so the result is written to the store the
    // message was put in, even if the account changes meanwhile.
    const auto s = store();
    message->setFrom(account());
    // An outgoing message belongs to the receiver's conversation; arrivalOf files a received one
    // under its sender.
    message->setConversationChatter(message->to());
    message->setTimestamp(IMTransport::nowMilliseconds());
    message->setIsRead(true);
    message->setDeliveryState(IMMessageStatus::Delivering);

    std::optional<Error> error;
    if (!loggedIn_ || !s) {
        error = imError(IMErrorCode::NotLoggedIn, "Not logged in to the IM service");
    } else {
        // Before the row is written, so the stored message already names its files and can be sent
        // again from the store alone.
        error = writeOutgoingFiles(*message, *s);
    }
    // A message that failed here is still stored below, as failed, so it can be shown and sent
    // again.
    if (error) message->setDeliveryState(IMMessageStatus::Failed);
    // Stored before it leaves: a message that cannot be kept is not sent, and one the app
    // is closed on is sent again after the next login.
    const IMStore::Insert stored = s ? s->addMessage(*message) : IMStore::Insert::Failed;
    // Only Added will do. Any other result, such as an id that is already taken, ends the send
    // too.
    if (!error && stored != IMStore::Insert::Added) {
        message->setDeliveryState(IMMessageStatus::Failed);
        error = imError(IMErrorCode::StoreFailed, "The message could not be stored");
    }
    if (error) {
        // Posted, so the delegates hear of the failure only after the caller has the message in
        // hand.
        post([this, message, s, error] { finishSend(message, s, error); });
        return message;
    }
    // While the connection is being tried again it waits, stored, for the connection's return.
    if (connected_) {
        startSending(message, s);
    } else {
        waitForTheConnection(message);
    }
    return message;
}

void IMClient::resendMessage(IMMessagePtr message) {
    if (!message) return;
    const auto s = store();
    std::optional<Error> error;
    // A message of another account is refused as well, since the service would get it under the
    // present account's name.
    if (!loggedIn_ || !s || message->from() != account()) {
        error = imError(IMErrorCode::NotLoggedIn, "Not logged in to the IM service");
    } else {
        // Stored as delivering before anything is sent: if the app is closed now, the next login
        // finds the message and goes on. It keeps its id.
        message->setDeliveryState(IMMessageStatus::Delivering);
        if (!s->updateMessage(*message)) {
            error = imError(IMErrorCode::StoreFailed, "The message could not be stored");
        }
    }
    if (error) {
        post([this, message, s, error] { finishSend(message, s, error); });
        return;
    }
    if (connected_) {
        startSending(std::move(message), s);
    } else {
        waitForTheConnection(std::move(message));
    }
}

void IMClient::waitForTheConnection(IMMessagePtr message) {
    // Put in the list before the transport is hurried, so a connection that returns finds it
    // there.
    keepWaiting(std::move(message));
    // The next try of the transport may be a minute away (and past the give-up, minutes): the
    // connection is tried at once. Before the give-up a try that finds no server leaves the
    // message waiting for the next one; past it, the message fails with that try.
    transport_->reconnectNow();
}

IMMessagePtr IMClient::storedMessage(const std::string& chatter, const std::string& sender,
                                     const std::string& messageId) const {
    const auto s = store();
    return s ? s->message(chatter, sender, messageId) : nullptr;
}

void IMClient::startSending(IMMessagePtr message, std::shared_ptr<IMStore> s) {
    {
        std::lock_guard lock(mutex_);
        // A message already on its way isn't started twice, for instance when a reconnection finds
        // it in the store while its upload is still running.
        if (!sending_.insert(sendingKey(*message)).second) return;
    }
    std::vector<PendingUpload> uploads;
    const auto bodies = message->bodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Only files without a remote path are uploaded. A picture with a thumbnail gives {0,
        // false} and {0, true}; if the picture had gone up before the app was closed, only {0,
        // true} is left.
        if (!bodies[i].localPath.empty() && bodies[i].remotePath.empty()) {
            uploads.push_back({i, false});
        }
        if (!bodies[i].thumbnailLocalPath.empty() && bodies[i].thumbnailRemotePath.empty()) {
            uploads.push_back({i, true});
        }
    }
    upload(std::move(message), std::move(s),
           std::make_shared<const std::vector<PendingUpload>>(std::move(uploads)), 0);
}

void IMClient::resendLeftovers() {
    const auto s = store();
    if (!s) return;
    // The messages come from the store, so those of an earlier run are sent along with those that
    // waited in this one.
    for (IMMessagePtr& message : takeWaiting(*s)) startSending(std::move(message), s);
}

std::optional<Error> IMClient::writeOutgoingFiles(IMMessage& message, const IMStore& s) {
    const fs::path folder = s.filesFolder();
    // Worked on as a copy that is set at the very end, so a failure halfway leaves the message's
    // bodies unchanged.
    std::vector<IMMessageBody> bodies = message.bodies();
    for (IMMessageBody& body : bodies) {
        // Bodies without anything to write, such as texts or those written before, pass through as
        // they are.
        if (!body.outgoing) continue;
        const IMMessageBody::Outgoing& out = *body.outgoing;
        if (out.picture) {
            auto path = writeJpeg(*out.picture, out.compressionQuality, folder, &body.fileLength);
            if (!path) return writeFailure();
            body.localPath = *path;
        } else if (!out.data.empty() || !out.file.empty()) {
            std::optional<Data> bytes = out.data;
            // When both a file and bytes are given, the file wins.
            if (!out.file.empty()) bytes = readFile(out.file);
            if (!bytes) return writeFailure();
            std::string path = newFile(folder, extensionOf(body.type));
            if (!writeFileAtomically(path, *bytes, kPrivateFile)) return writeFailure();
            body.localPath = std::move(path);
            body.fileLength = static_cast<std::int64_t>(bytes->size());
        } else {
            return writeFailure();
        }
        // An image's thumbnail is made from the picture itself, another body's from the picture
        // given for it. Without a source the body simply gets no thumbnail.
        const ImagePtr source = body.type == IMBodyType::Image ? out.picture : out.thumbnail;
        if (source && body.hasThumbnail()) {
            const ImagePtr thumbnail = boundedThumbnail(source);
            auto path = writeJpeg(*thumbnail, kThumbnailQuality, folder);
            if (!path) return writeFailure();
            body.thumbnailLocalPath = *path;
            body.thumbnailSize = thumbnail->size();
        }
        // The sender has both files already, so nothing needs downloading on this side.
        body.attachmentStatus = IMDownloadStatus::Succeeded;
        body.thumbnailStatus = IMDownloadStatus::Succeeded;
        // Lets go of the source picture or bytes, and marks the body as written for the check at
        // the loop's top.
        body.outgoing.reset();
    }
    message.setBodies(std::move(bodies));
    return std::nullopt;
}

// Uploads the files one after another: each answer notes the remote path and calls this again with
// next + 1, until next equals the list's length and the packet goes. The first error ends the
// whole send.
void IMClient::upload(IMMessagePtr message, std::shared_ptr<IMStore> s,
                      std::shared_ptr<const std::vector<PendingUpload>> uploads, std::size_t next) {
    if (next == uploads->size()) {
        // Where the attachments went is kept before the packet goes: sent again after the app
        // was closed, the message carries the same content, which is how the receiver knows it.
        if (!uploads->empty()) s->updateMessage(*message);
        sendPacket(std::move(message), std::move(s));
        return;
    }
    const PendingUpload step = (*uploads)[next];
    // Read afresh at every step, because the previous one changed the message's bodies.
    const auto bodies = message->bodies();
    const IMMessageBody& body = bodies[step.body];
    const std::optional<Data> bytes =
        readFile(step.thumbnail ? body.thumbnailLocalPath : body.localPath);
    if (!bytes) {
        post([this, message, s] {
            // The session may have ended before this task runs; then the message has been dealt
            // with and must not be reported again.
            if (!takeSending(*message)) return;
            finishSend(message, s,
                       imError(IMErrorCode::AttachmentFailed, "The attachment could not be read"));
        });
        return;
    }
    transport_->upload(*bytes, [this, message, s, uploads, next, step](std::string remotePath,
                                                                       std::optional<Error> error) {
        if (error) {
            if (takeSending(*message)) finishSend(message, s, error);
            return;
        }
        // Noting the path marks this file as done: a later startSending for the same message skips
        // it.
        message->updateBody(step.body, [&](IMMessageBody& b) {
            (step.thumbnail ? b.thumbnailRemotePath : b.remotePath) = remotePath;
        });
        upload(message, s, uploads, next + 1);
    });
}

void IMClient::sendPacket(IMMessagePtr message, std::shared_ptr<IMStore> s) {
    transport_->send(firstPacketOf(*message),
                     [this, message, s](std::optional<Error> error, std::int64_t) {
                         // The key is gone when endSession or failWaiting was quicker. The message
                         // already has its end then, and this late answer must not give it a
                         // second one.
                         if (!takeSending(*message)) return;
                         // Only a lost connection with the account still logged in leads to
                         // another try; after a logout the same error is final.
                         if (error && lostWithConnection(*error) && loggedIn_) {
                             // Whether the service took it is unknown: it goes again, with the
                             // same id (a receiver keeps a message once).
                             message->setDeliveryState(IMMessageStatus::Delivering);
                             // The store has to say "delivering", since takeWaiting picks the
                             // messages to send again from there.
                             s->updateMessage(*message);
                             keepWaiting(message);
                             return;
                         }
                         finishSend(message, s, error);
                     });
}

IMPacket IMClient::firstPacketOf(const IMMessage& message) {
    const std::string key = sendingKey(message);
    {
        std::lock_guard lock(mutex_);
        // Another try within the session sends exactly the packet of the first, even if the app
        // has changed the message's extension since. So the receiver sees the same id with the
        // same content.
        if (const auto found = firstSent_.find(key); found != firstSent_.end()) {
            return found->second;
        }
    }
    IMPacket packet;
    packet.id = message.messageId();
    packet.to = message.to();
    packet.conversationType = message.messageType();
    packet.encrypted = message.requireEncryption();
    Array bodies;
    for (const IMMessageBody& body : message.bodies()) bodies.push_back(body.wireRecord());
    packet.bodies = Value(std::move(bodies));
    // A copy of its own: the message's extension may be shared and changed in place.
    const Value ext = message.ext();
    // An extension that can't be encoded and read back goes out as null instead of stopping the
    // message.
    packet.ext = ext.isNull() ? ext : Json::decode(Json::encode(ext)).value_or(Value());
    std::lock_guard lock(mutex_);
    // Kept only while the session that sends it lasts.
    if (sending_.contains(key)) firstSent_.emplace(key, packet);
    return packet;
}

bool IMClient::takeSending(const IMMessage& message) {
    std::lock_guard lock(mutex_);
    // True for the first caller only, so of several possible ends of one send just one goes on to
    // report it.
    return sending_.erase(sendingKey(message)) == 1;
}

// The two errors after which it isn't known, or is certain not to be the message's own fault, that
// it didn't arrive; other errors end the send as failed.
bool IMClient::lostWithConnection(const Error& error) {
    return error.code == static_cast<std::int64_t>(IMErrorCode::ConnectionLost) ||
           error.code == static_cast<std::int64_t>(IMErrorCode::NotLoggedIn);
}

void IMClient::keepWaiting(IMMessagePtr message) {
    std::lock_guard lock(mutex_);
    // A message that is already waiting replaces its own entry, so it isn't sent twice on the
    // connection's return.
    waiting_[sendingKey(*message)] = std::move(message);
}

std::vector<IMMessagePtr> IMClient::takeWaiting(const IMStore& s) {
    std::map<std::string, IMMessagePtr> held;
    std::string me;
    {
        std::lock_guard lock(mutex_);
        // Emptied in one go: whoever takes the messages has to send or fail them.
        held = std::exchange(waiting_, {});
        me = account_;
    }
    std::vector<IMMessagePtr> list;
    // The store decides what goes, and in which order; the held list only supplies objects. A
    // message deleted while it waited is therefore not sent.
    for (IMMessagePtr& stored : s.deliveringMessages()) {
        if (stored->from() != me) continue;
        const auto kept = held.find(sendingKey(*stored));
        // The object the app holds is preferred to the one read from the store, so the app sees
        // its state change.
        list.push_back(kept != held.end() ? kept->second : std::move(stored));
    }
    return list;
}

void IMClient::failWaiting(const Error& error) {
    const auto s = store();
    if (!s) return;
    for (const IMMessagePtr& message : takeWaiting(*s)) {
        // The result doesn't matter here: whether or not the message was on its way, removing the
        // key makes a late answer of the transport go unheard.
        takeSending(*message);
        finishSend(message, s, error);
    }
}

void IMClient::finishSend(const IMMessagePtr& message, const std::shared_ptr<IMStore>& s,
                          std::optional<Error> error) {
    // The state is set and stored before the delegates are told, so one that reads the message or
    // the store sees the final state.
    message->setDeliveryState(error ? IMMessageStatus::Failed : IMMessageStatus::Delivered);
    if (s) s->updateMessage(*message);
    // After a failure the first packet is kept, so that resendMessage sends the same content under
    // the same id.
    if (!error) {
        std::lock_guard lock(mutex_);
        firstSent_.erase(sendingKey(*message));
    }
    delegates_->forEach([&](IMChatDelegate& delegate) { delegate.didSendMessage(message, error); });
}

// ---- Receiving.

void IMClient::transportDidReceive(std::vector<IMPacket> packets, bool offline) {
    const std::vector<IMMessagePtr> received = keep(std::move(packets)).added;
    // An offline batch goes to the delegates as one list, and its end is announced even when
    // nothing in it was new.
    if (offline) {
        if (!received.empty()) {
            delegates_->forEach(
                [&](IMChatDelegate& delegate) { delegate.didReceiveOfflineMessages(received); });
        }
        delegates_->forEach(
            [](IMChatDelegate& delegate) { delegate.didFinishedReceiveOfflineMessages(); });
    } else {
        // Live messages are told one by one, in the order in which the packets came.
        for (const IMMessagePtr& message : received) {
            delegates_->forEach(
                [&](IMChatDelegate& delegate) { delegate.didReceiveMessage(message); });
        }
    }
    // Last, so the delegates know the messages before they hear of changed counts or of a finished
    // download.
    announceReceived(received);
}

// Tells the delegates of stored messages as an offline batch does, but without announcing an end,
// which transportDidReceive alone does.
void IMClient::transportDidReceiveKept(std::vector<IMPacket> packets) {
    const std::vector<IMMessagePtr> received = keep(std::move(packets)).added;
    if (!received.empty()) {
        delegates_->forEach(
            [&](IMChatDelegate& delegate) { delegate.didReceiveOfflineMessages(received); });
    }
    announceReceived(received);
}

IMTransport::Listener::ArchiveStart IMClient::transportArchiveStart() {
    const auto s = store();
    // Without an open store there is no position to give and nowhere to keep what would be read.
    if (!s || !s->isOpen()) return {};
    // What the login brings is stored from here on: a reading of the archive up to its batch
    // goes before it.
    loginMark_ = s->mark();
    return {true, s->archivePosition()};
}

void IMClient::transportDidReachArchive(IMArchivePosition reached) {
    const auto s = store();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        // A message before it waits for the store: kept once that one is.
        if (!unstored_.empty()) {
            owedPosition_ = std::move(reached);
            return;
        }
        // Nothing is waiting, so an owed position is overtaken by this newer one.
        owedPosition_.reset();
    }
    if (!s->setArchivePosition(reached)) {
        Log::write("IM client: where the archive was read to could not be kept");
    }
}

// Stores a batch and acknowledges what the store took. `added` lists the messages that are new,
// the only ones the app is told of. On a store failure none of the batch is acknowledged, except
// packets dropped beforehand, and all of it is tried again later.
IMClient::Stored IMClient::keep(std::vector<IMPacket> packets) {
    Stored stored;
    const auto s = store();
    // Unacknowledged, the service keeps them until a store can take them.
    if (!s || !s->isOpen()) {
        // An empty batch is settled even without a store; one with packets is not.
        stored.settled = packets.empty();
        return stored;
    }
    // The position the newest of them reached in the archive goes in their commit, unless
    // something before them still waits for the store (then it waits with it).
    std::optional<IMArchivePosition> reached;
    std::vector<IMPacket> taken;
    std::vector<IMStore::Arrival> arrivals;
    for (IMPacket& packet : packets) {
        // The last position in the batch stands for all of it, and a packet that is dropped below
        // still counts.
        if (packet.archiveReached) reached = packet.archiveReached;
        std::optional<IMStore::Arrival> arrival = arrivalOf(packet, *s);
        if (!arrival) {
            // A packet that will never be kept is acknowledged too, otherwise the service would go
            // on handing it over.
            transport_->acknowledge(packet.receipt);
            continue;
        }
        // The two lists grow together, so results[i] below belongs to both arrivals[i] and
        // taken[i].
        arrivals.push_back(std::move(*arrival));
        taken.push_back(std::move(packet));
    }
    std::optional<IMArchivePosition> owed;
    bool waiting;
    {
        std::lock_guard lock(mutex_);
        waiting = !unstored_.empty();
        // Say batch A with position a fails: a is owed. B then arrives with b while A waits: B is
        // stored, and b is owed instead. The retry of A takes b out here, commits a together with
        // A, and writes b at the end.
        if (!waiting) owed = std::exchange(owedPosition_, std::nullopt);
    }
    // What was owed is newer than anything handed over before it, and older than these.
    const std::optional<IMArchivePosition> commit = waiting   ? std::nullopt
                                                    : reached ? reached
                                                              : owed;
    // A batch without messages still goes to the store when it brings a position; with neither
    // there is nothing to write.
    const std::vector<IMStore::Insert> results =
        arrivals.empty() && !commit
            ? std::vector<IMStore::Insert>{}
            : s->addReceived(arrivals, commit, [](const IMMessage& clashing) {
                  // The sender gave another message an id it had used before (a plain XMPP
                  // client may start its ids again on each connection): this one is kept under
                  // an id of this phone's, made from its content, so that it too is kept once.
                  auto renamed = std::make_shared<IMMessage>(
                      clashing.messageId() + "~" + IMStore::contentDigest(clashing).substr(0, 16),
                      clashing.to(), clashing.bodies());
                  renamed->setFrom(clashing.from());
                  renamed->setConversationChatter(clashing.conversationChatter());
                  renamed->setMessageType(clashing.messageType());
                  renamed->setTimestamp(clashing.timestamp());
                  renamed->setIsRead(false);
                  renamed->setDeliveryState(IMMessageStatus::Delivered);
                  renamed->setRequireEncryption(clashing.requireEncryption());
                  renamed->setExt(clashing.ext());
                  return renamed;
              });
    // All or nothing: the first says which.
    const bool failed = !results.empty() && results.front() == IMStore::Insert::Failed;
    if (failed) {
        for (const IMPacket& packet : taken) {
            Log::write("IM client: message " + packet.id + " from " + packet.from +
                       " could not be stored; it is tried again");
        }
        {
            // Still owed: what was owed (these are the ones it waited for) or theirs.
            std::lock_guard lock(mutex_);
            if (owed || commit) owedPosition_ = owed ? owed : commit;
        }
        // The caller of keep can tell from this that the batch still has to be stored.
        stored.settled = false;
        retryLater(std::move(taken));
        return stored;
    }
    // These messages are stored, but earlier ones aren't yet. Writing the position now would let
    // the next reading start behind the ones still missing.
    if (waiting && reached) {
        std::lock_guard lock(mutex_);
        owedPosition_ = reached;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Only after the commit: if the app ends before this, the service still has the message
        // and hands it over again. Duplicates and clashes are acknowledged too, or they would keep
        // coming back.
        transport_->acknowledge(taken[i].receipt);
        if (results[i] == IMStore::Insert::Added) {
            stored.added.push_back(arrivals[i].message);
        } else if (results[i] == IMStore::Insert::Clash) {
            Log::write("IM client: message " + taken[i].id + " from " + taken[i].from +
                       " has the id of two stored messages; it was dropped");
        }
        // A duplicate: the sender sent it again (its app was closed before the service
        // confirmed it), or the service handed it over again.
    }
    // Kept now too: what waited after the retried ones.
    if (!waiting && reached && owed) transportDidReachArchive(*owed);
    return stored;
}

void IMClient::announceReceived(const std::vector<IMMessagePtr>& received) {
    if (received.empty()) return;
    // One notice for the whole batch, however many messages it brought.
    delegates_->forEach([](IMChatDelegate& delegate) { delegate.didUnreadMessagesCountChanged(); });
    for (const IMMessagePtr& message : received) downloadAutomatically(message);
}

void IMClient::retryLater(std::vector<IMPacket> packets) {
    {
        std::lock_guard lock(mutex_);
        for (IMPacket& packet : packets) unstored_.push_back(std::move(packet));
        // One timer is enough: packets that fail while it runs join the list and go with it.
        if (retryScheduled_) return;
        retryScheduled_ = true;
    }
    RunLoop::main().postAfter(kStoreRetryDelay,
                              unbound([this, alive = std::weak_ptr<const bool>(alive_)] {
                                  if (!alive.lock()) return;
                                  std::vector<IMPacket> again;
                                  {
                                      std::lock_guard lock(mutex_);
                                      retryScheduled_ = false;
                                      // Emptied before the packets are handed on, because keep
                                      // takes a filled list as a sign that older messages are
                                      // still waiting. If the store fails again, retryLater puts
                                      // them back and sets a new timer.
                                      again = std::exchange(unstored_, {});
                                  }
                                  // They come as live messages, whatever batch they were in first.
                                  // The list is empty when the session ended during the wait.
                                  if (!again.empty()) transportDidReceive(std::move(again), false);
                              }));
}

// Turns a packet into a message ready for the store, or into nothing when it isn't addressed to
// this account, lacks a sender or id, or has too long an id. The files it names aren't fetched
// here; they only get their local paths.
std::optional<IMStore::Arrival> IMClient::arrivalOf(const IMPacket& packet, const IMStore& s) {
    if (packet.to != account() || packet.from.empty() || packet.id.empty() ||
        packet.id.size() > kMaxMessageIdLength) {
        Log::write("IM client: a packet that is not for this account was dropped");
        return std::nullopt;
    }
    const fs::path folder = s.filesFolder();
    std::vector<IMMessageBody> bodies;
    if (const ArrayPtr records = packet.bodies.asArray()) {
        for (const Value& record : *records) {
            std::optional<IMMessageBody> body = IMMessageBody::fromWireRecord(record);
            // An unreadable body is left out while the rest of the message is kept, even if no
            // body remains.
            if (!body) continue;
            // Files on this phone are named here, whatever the peer called them.
            if (body->hasAttachment() && !body->remotePath.empty()) {
                body->localPath = newFile(folder, extensionOf(body->type));
            }
            if (body->hasThumbnail() && !body->thumbnailRemotePath.empty()) {
                body->thumbnailLocalPath = newFile(folder, ".jpg");
            }
            bodies.push_back(std::move(*body));
        }
    }
    auto message = std::make_shared<IMMessage>(packet.id, packet.to, std::move(bodies));
    message->setFrom(packet.from);
    // A received message belongs to the sender's conversation, as `to` is this account itself.
    message->setConversationChatter(packet.from);
    message->setMessageType(packet.conversationType);
    message->setTimestamp(packet.timestamp);
    message->setIsRead(false);
    message->setDeliveryState(IMMessageStatus::Delivered);
    message->setRequireEncryption(packet.encrypted);
    message->setExt(packet.ext);
    std::optional<std::int64_t> before;
    // The mark transportArchiveStart took before the login's messages were stored; it goes with
    // packets from before the login, so the store can put them ahead of those.
    if (packet.precedesLogin) before = loginMark_;
    return IMStore::Arrival{std::move(message), packet.stampedToTheSecond, packet.archiveId,
                            before};
}

void IMClient::downloadAutomatically(const IMMessagePtr& message) {
    const auto bodies = message->bodies();
    auto tell = [this, message](std::optional<Error> error) {
        delegates_->forEach([&](IMChatDelegate& delegate) {
            delegate.didMessageAttachmentsStatusChanged(message, error);
        });
    };
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Thumbnails and voice messages are fetched unasked; pictures, videos and other files wait
        // for asyncFetchMessageAttachments. arrivalOf sets these local paths only where there is
        // something to download.
        if (!bodies[i].thumbnailLocalPath.empty()) download(message, i, true, tell);
        if (bodies[i].type == IMBodyType::Voice && !bodies[i].localPath.empty()) {
            download(message, i, false, tell);
        }
    }
}

void IMClient::asyncFetchMessageAttachments(IMMessagePtr message, FetchCompletion completion) {
    const auto bodies = message ? message->bodies() : std::vector<IMMessageBody>{};
    // Only the first body with an attachment is fetched, even if the message has more.
    auto first = std::find_if(bodies.begin(), bodies.end(),
                              [](const IMMessageBody& b) { return b.hasAttachment(); });
    if (first == bodies.end() || first->remotePath.empty()) {
        // Posted, so the completion isn't called before this method returns.
        post([message, completion = std::move(completion)] {
            if (completion) {
                completion(message,
                           imError(IMErrorCode::AttachmentFailed, "The message has no attachment"));
            }
        });
        return;
    }
    download(message, static_cast<std::size_t>(first - bodies.begin()), false,
             [this, message, completion = std::move(completion)](std::optional<Error> error) {
                 // The delegates hear of the result first, then the caller's completion.
                 delegates_->forEach([&](IMChatDelegate& delegate) {
                     delegate.didMessageAttachmentsStatusChanged(message, error);
                 });
                 if (completion) completion(message, error);
             });
}

void IMClient::download(IMMessagePtr message, std::size_t index, bool thumbnail,
                        std::function<void(std::optional<Error>)> done) {
    const IMMessageBody body = message->bodies()[index];
    std::string remote = thumbnail ? body.thumbnailRemotePath : body.remotePath;
    // A received file is always kept under a name of this client's; a sent one already is.
    std::string local = thumbnail ? body.thumbnailLocalPath : body.localPath;
    const auto s = store();
    // Without an open store the name stays empty; the download then ends as a failed write further
    // down.
    if (local.empty() && s) {
        local = newFile(s->filesFolder(), thumbnail ? ".jpg" : extensionOf(body.type));
    }
    auto setStatus = [thumbnail](IMMessageBody& b, IMDownloadStatus status) {
        (thumbnail ? b.thumbnailStatus : b.attachmentStatus) = status;
    };
    // Marked before the transport starts, so the app can show the progress at once. The row isn't
    // written until the end.
    message->updateBody(index,
                        [&](IMMessageBody& b) { setStatus(b, IMDownloadStatus::Downloading); });
    transport_->download(
        std::move(remote), [message, index, thumbnail, local, s, setStatus, done = std::move(done)](
                               std::optional<Data> bytes, std::optional<Error> error) {
            Size thumbnailSize;
            // An answer with neither bytes nor an error counts as a failure, so the steps below
            // can rely on the bytes being there.
            if (!error && !bytes) error = imError(IMErrorCode::AttachmentFailed, "No file");
            if (!error && bytes->size() > (thumbnail ? kMaxThumbnailBytes : kMaxAttachmentBytes)) {
                error = imError(IMErrorCode::AttachmentFailed, "The file is too large");
            }
            if (!error && thumbnail) {
                // The size is read from the header before decoding, as a small file can declare a
                // huge picture: 60000 x 60000 is 3.6 billion pixels, far above the limit of
                // 4,194,304.
                const auto declared = declaredSize(*bytes);
                ImagePtr picture;
                if (declared && declared->first * declared->second <= kMaxThumbnailSourcePixels) {
                    picture = Image::decode(*bytes);
                }
                // Data that is neither PNG nor JPEG, declares too many pixels or can't be decoded
                // ends here, and no file is written.
                if (!picture) {
                    error = imError(IMErrorCode::AttachmentFailed, "The thumbnail is no picture");
                } else if (const ImagePtr bounded = boundedThumbnail(picture); bounded != picture) {
                    *bytes = bounded->jpegData(kThumbnailQuality);
                    thumbnailSize = bounded->size();
                } else {
                    thumbnailSize = picture->size();
                }
            }
            if (!error && (local.empty() || !writeFileAtomically(local, *bytes, kPrivateFile))) {
                error = writeFailure();
            }
            // Path, size and length change only on success; after a failure the body just gets the
            // failed status and can be fetched again.
            message->updateBody(index, [&](IMMessageBody& b) {
                setStatus(b, error ? IMDownloadStatus::Failed : IMDownloadStatus::Succeeded);
                if (error) return;
                if (thumbnail) {
                    b.thumbnailLocalPath = local;
                    b.thumbnailSize = thumbnailSize;
                } else {
                    b.localPath = local;
                    b.fileLength = static_cast<std::int64_t>(bytes->size());
                }
            });
            // Stored on failure too, and before `done`, so whoever is told finds the same status
            // in the store.
            if (s) s->updateMessage(*message);
            done(error);
        });
}

// ---- Connection.

void IMClient::transportDidLoseConnection(const Error& error) {
    // An ordinary loss leaves loggedIn_ set: messages sent now are stored and wait for the
    // connection's return.
    connected_ = false;
    if (error.code == static_cast<std::int64_t>(IMErrorCode::LoggedInElsewhere)) {
        // The account is in use elsewhere, so this login is over: what was waiting fails now
        // instead of waiting for a connection.
        loggedIn_ = false;
        failWaiting(error);
    }
}

void IMClient::transportDidReconnect(std::optional<Error> error) {
    // Set before resendLeftovers and the delegates, so a delegate that sends from its callback
    // takes the path that fits the new state.
    connected_ = !error;
    gaveUp_ = error && error->code == static_cast<std::int64_t>(IMErrorCode::ConnectionLost);
    if (error) {
        // Nothing waits any more. After a give-up the account stays logged in while the
        // transport goes on trying now and then (and at once on a send, a return to the
        // foreground or a change of the network); a refused account is logged out.
        if (!gaveUp_) loggedIn_ = false;
        failWaiting(*error);
    } else {
        resendLeftovers();
    }
    // Told last, after the waiting messages were started again or failed, and in both cases.
    delegates_->forEach(
        [&](IMChatDelegate& delegate) { delegate.didAutoReconnectFinishedWithError(error); });
}

// ---- Push options and delegates.

IMPushOptions IMClient::pushOptions() const {
    std::lock_guard lock(mutex_);
    return pushOptions_;
}

void IMClient::setPushOptions(IMPushOptions options) {
    std::lock_guard lock(mutex_);
    pushOptions_ = std::move(options);
}

void IMClient::asyncUpdatePushOptions(Completion completion) {
    post([this, completion = std::move(completion)] {
        if (!completion) return;
        // The login state alone decides the answer, and it is read when the posted task runs, not
        // at the call.
        completion(loggedIn_ ? std::nullopt
                             : std::optional<Error>(imError(IMErrorCode::NotLoggedIn,
                                                            "Not logged in to the IM service")));
    });
}

void IMClient::setApnsNickname(std::string nickname) {
    std::lock_guard lock(mutex_);
    pushOptions_.nickname = std::move(nickname);
}

void IMClient::addDelegate(const std::weak_ptr<IMChatDelegate>& delegate) {
    // Held weakly: being added doesn't keep a delegate alive.
    delegates_->add(delegate);
}

void IMClient::removeDelegate(const IMChatDelegate* delegate) {
    delegates_->remove(delegate);
}

void IMClient::useConfiguredTransportForTesting() {
    endSession();
    // The old transport loses its listener before it is destroyed, so nothing it reports on the
    // way out reaches the client.
    transport_->setListener(nullptr);
    transport_ = IMTransport::makeConfigured();
    transport_->setListener(this);
}

void IMClient::resetForTesting() {
    endSession();
    // A transport that was shut down isn't used again: a new one takes its place, and the flag is
    // cleared in the same step.
    if (std::exchange(shutDown_, false)) {
        transport_->setListener(nullptr);
        transport_ = IMTransport::makeConfigured();
        transport_->setListener(this);
    }
    delegates_->clear();
    // Taken only now, because endSession above locks mutex_ itself.
    std::lock_guard lock(mutex_);
    // Recording is on from the first reset, so tests can check requests() from then on.
    recordsRequests_ = true;
    requests_.clear();
    appKey_.clear();
    apnsCertName_.clear();
    deviceToken_.clear();
    pushOptions_ = {};
    autoLogin_ = false;
}

}  // namespace sys
