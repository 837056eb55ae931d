/*
 * Plays the IM service inside the process: accounts, waiting packets and uploaded files live in
 * memory behind one mutex. login() ties a connection to an account in both directions, accounts_
 * for finding the receiver and sessions_ for finding the sender, and send() needs that tie.
 * Results and packets go out through answer() as steps on the main run loop, so client code is not
 * called with the mutex held. A packet for an account that is offline waits there until the next
 * login flushes it.
 */
#include "platform/kits/im/IMHub.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"

namespace sys {
namespace {

constexpr const char* kFilePrefix = "hub://files/";

std::vector<IMPacket> decodeAll(const std::deque<std::string>& texts) {
    std::vector<IMPacket> packets;
    for (const std::string& text : texts) {
        // A text that does not decode is skipped, and the rest keep their order.
        if (auto packet = IMPacket::decode(text)) packets.push_back(std::move(*packet));
    }
    return packets;
}

}  // namespace

IMHub& IMHub::shared() {
    // The static runs this lambda once, so the reset hook is registered a single time however
    // often shared() is called.
    static IMHub& hub = []() -> IMHub& {
        static NoDestructor<IMHub> instance;
        TestReset::add([] { instance->resetForTesting(); });
        return *instance;
    }();
    return hub;
}

void IMHub::setRefusesLogins(bool refuse) {
    std::lock_guard lock(mutex_);
    refusesLogins_ = refuse;
}

void IMHub::setDelay(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero or a negative value means no delay, and answer() then posts at once.
    delay_ = seconds > 0 ? seconds : 0;
}

void IMHub::dropNextMessages(int count) {
    std::lock_guard lock(mutex_);
    // Sets the count rather than adding to it, so a later call replaces what was left.
    dropCount_ = count > 0 ? count : 0;
}

void IMHub::dropConnection(const std::string& account) {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(account);
    if (it == accounts_.end()) return;
    // Taken before the reset below, since the pointer is still needed to find the session and to
    // address the notice.
    const std::shared_ptr<Connection> connection = it->second.online.lock();
    it->second.online.reset();
    if (!connection) return;
    // From here on a send from this connection fails with NotLoggedIn, even if the disconnect
    // notice is still on its way.
    sessions_.erase(connection.get());
    answer([weak = std::weak_ptr<Connection>(connection)] {
        if (auto c = weak.lock()) {
            c->hubDisconnect(imError(IMErrorCode::ConnectionLost, "IM connection lost"));
        }
    });
}

std::vector<IMHub::LoginRequest> IMHub::loginRequests() const {
    std::lock_guard lock(mutex_);
    return loginRequests_;
}

bool IMHub::isOnline(const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(account);
    return it != accounts_.end() && !it->second.online.expired();
}

std::size_t IMHub::offlineCount(const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(account);
    return it == accounts_.end() ? 0 : it->second.offline.size();
}

void IMHub::resetForTesting() {
    std::lock_guard lock(mutex_);
    accounts_.clear();
    sessions_.clear();
    files_.clear();
    nextFile_ = 1;
    loginRequests_.clear();
    refusesLogins_ = false;
    delay_ = 0;
    dropCount_ = 0;
}

// Reads delay_ without locking, so the caller must hold mutex_.
void IMHub::answer(std::function<void()> task) const {
    if (delay_ > 0) {
        RunLoop::main().postAfter(delay_, unbound(std::move(task)));
    } else {
        RunLoop::main().post(unbound(std::move(task)));
    }
}

// Expects mutex_ to be held. An expired connection locks to null and matches nothing, not even a
// null `connection`.
bool IMHub::isOnlineLocked(const Account& account, const Connection* connection) const {
    const std::shared_ptr<Connection> online = account.online.lock();
    return online && online.get() == connection;
}

void IMHub::login(std::weak_ptr<Connection> connection, std::string account, std::string password,
                  IMTransport::Completion done) {
    std::lock_guard lock(mutex_);
    // Recorded before the checks, so refused logins are listed too.
    loginRequests_.push_back({account, password});
    const std::shared_ptr<Connection> live = connection.lock();
    std::optional<Error> error;
    // The first non-empty password given for an account becomes its password. After a login as "a"
    // with "x", both "y" and an empty password are refused, while an unknown account or one
    // without a password takes whatever is given.
    if (!live || account.empty() || refusesLogins_) {
        error = imError(IMErrorCode::LoginRefused, "IM login refused");
    } else if (auto it = accounts_.find(account); it != accounts_.end() &&
                                                  !it->second.password.empty() &&
                                                  it->second.password != password) {
        error = imError(IMErrorCode::LoginRefused, "IM login refused");
    }
    if (error) {
        answer([done = std::move(done), error] {
            if (done) done(error);
        });
        return;
    }

    // May find a record that deliverLocked() made earlier, with packets already waiting in it.
    Account& record = accounts_[account];
    if (record.password.empty()) record.password = password;
    const std::shared_ptr<Connection> previous = record.online.lock();
    // The same connection logging in again is not told that it was replaced.
    if (previous && previous != live) {
        sessions_.erase(previous.get());
        answer([weak = std::weak_ptr<Connection>(previous)] {
            if (auto c = weak.lock()) {
                c->hubDisconnect(
                    imError(IMErrorCode::LoggedInElsewhere, "The account logged in elsewhere"));
            }
        });
    }
    // Going online and posting the flush happen under one lock, so the flush is posted ahead of
    // any packet accepted after this login.
    record.online = live;
    sessions_[live.get()] = account;
    // What was kept reaches the client before the login is said to be complete.
    answer([this, done = std::move(done), account] {
        // flushOffline() locks mutex_ itself, so login() could not call it directly while holding
        // the lock.
        flushOffline(account);
        if (done) done(std::nullopt);
    });
}

void IMHub::flushOffline(const std::string& account) {
    std::shared_ptr<Connection> connection;
    std::deque<std::string> kept;
    {
        std::lock_guard lock(mutex_);
        auto it = accounts_.find(account);
        if (it == accounts_.end()) return;
        connection = it->second.online.lock();
        if (!connection || it->second.offline.empty()) return;
        // Taking the whole queue under the lock means no packet is delivered twice. With nobody
        // online the return above leaves the queue as it was.
        kept.swap(it->second.offline);
    }
    // Called outside the lock, so the client may call back into the hub. The flag is true for kept
    // packets and false for direct ones.
    connection->hubDeliver(decodeAll(kept), true);
}

void IMHub::logout(const Connection* connection) {
    std::lock_guard lock(mutex_);
    // The pointer serves as a key and is not dereferenced; one without a session is ignored.
    auto session = sessions_.find(connection);
    if (session == sessions_.end()) return;
    Account& account = accounts_[session->second];
    // The account goes offline only if this connection is still the one it is using.
    if (isOnlineLocked(account, connection)) account.online.reset();
    sessions_.erase(session);
}

// The caller holds mutex_. An unknown receiver gets a record here, so a packet for "b" waits even
// if "b" has never logged in.
void IMHub::deliverLocked(const std::string& account, std::string packet) {
    Account& record = accounts_[account];
    if (record.online.expired()) {
        record.offline.push_back(std::move(packet));
        return;
    }
    answer([this, account, packet = std::move(packet)]() mutable {
        std::shared_ptr<Connection> connection;
        {
            // Looked up afresh, because the receiver may have left or come back on another
            // connection since the packet was accepted.
            std::lock_guard lock(mutex_);
            Account& now = accounts_[account];
            connection = now.online.lock();
            if (!connection) {
                // It went offline while the packet was on its way: keep it for the next login.
                now.offline.push_back(std::move(packet));
                return;
            }
        }
        std::vector<IMPacket> packets;
        if (auto decoded = IMPacket::decode(packet)) packets.push_back(std::move(*decoded));
        connection->hubDeliver(std::move(packets), false);
    });
}

void IMHub::send(const Connection* connection, IMPacket packet, IMTransport::SendCompletion done) {
    std::lock_guard lock(mutex_);
    auto session = sessions_.find(connection);
    std::optional<Error> error;
    // The order of the checks matters: a send without a login does not use up a drop, but one
    // without a receiver does. After dropNextMessages(1), the first send from a logged-in
    // connection is lost and the second goes on to the receiver check.
    if (session == sessions_.end()) {
        error = imError(IMErrorCode::NotLoggedIn, "Not logged in to the IM service");
    } else if (dropCount_ > 0) {
        --dropCount_;
        error = imError(IMErrorCode::MessageLost, "The message was lost");
    } else if (packet.to.empty()) {
        error = imError(IMErrorCode::InvalidMessage, "The message has no receiver");
    }
    if (error) {
        answer([done = std::move(done), error] {
            if (done) done(error, 0);
        });
        return;
    }
    // The hub, not the sender, says who sent it and when.
    packet.from = session->second;
    packet.timestamp = IMTransport::nowMilliseconds();
    // The sender's completion gets the same time the receiver finds in the packet.
    const std::int64_t accepted = packet.timestamp;
    // Travels as text, so a receiver gets a freshly decoded packet whether it was online or not.
    deliverLocked(packet.to, packet.encode());
    // Success means the hub has accepted the message; it is reported even when the receiver is
    // offline.
    answer([done = std::move(done), accepted] {
        if (done) done(std::nullopt, accepted);
    });
}

void IMHub::upload(Data bytes, IMTransport::UploadCompletion done) {
    std::lock_guard lock(mutex_);
    std::string path = kFilePrefix + std::to_string(nextFile_++);
    files_[path] = std::move(bytes);
    answer([done = std::move(done), path] {
        if (done) done(path, std::nullopt);
    });
}

void IMHub::download(const std::string& remotePath, IMTransport::DownloadCompletion done) {
    std::lock_guard lock(mutex_);
    std::optional<Data> bytes;
    // Copies the bytes, so the same path can be downloaded again.
    if (auto it = files_.find(remotePath); it != files_.end()) bytes = it->second;
    answer([done = std::move(done), bytes = std::move(bytes)]() mutable {
        if (!done) return;
        if (bytes) {
            done(std::move(bytes), std::nullopt);
        } else {
            done(std::nullopt, imError(IMErrorCode::AttachmentFailed, "The file is not there"));
        }
    });
}

}  // namespace sys
