/*
 * Ties one IM client to the in-process hub and restores its login after a lost connection. Calls
 * go straight to the hub; answers and deliveries come back through the Link, which the hub holds
 * only weakly, and go on to the caller or the listener. Login and logout each raise a session
 * number, and an answer to an older number leaves the connection state alone. A lost connection
 * posts one delayed login, which a login or logout made in the meantime cancels.
 */
#include "platform/kits/im/IMHubTransport.h"

#include <atomic>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"

namespace sys {

// The transport's state that the hub and pending answers reach: owned by the transport alone,
// so that nothing is delivered once the transport is gone.
class IMHubTransport::Link final : public IMHub::Connection,
                                   public std::enable_shared_from_this<Link> {
public:
    explicit Link(IMHub& hub) : hub_(hub) {}

    Listener* listener = nullptr;
    std::string account;
    std::string password;
    // Atomic, unlike the fields around it, so isConnected() may be read off the main run loop. The
    // others are plain and are used there by the hub's answers.
    std::atomic<bool> connected{false};
    // Logged in and not logged out: a lost connection is tried again.
    bool wanted = false;
    // Counts logins and logouts: an answer to an earlier one changes nothing.
    std::uint64_t session = 0;
    RunLoop::TaskId reconnect = 0;

    // `fn` wrapped so that it runs only while the link (and so the transport) lives.
    template <class Fn>
    auto guarded(Fn fn) {
        return [weak = weak_from_this(), fn = std::move(fn)](auto&&... args) mutable {
            if (weak.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    void hubDeliver(std::vector<IMPacket> packets, bool offline) override {
        // After a logout wanted is false, so packets already on their way from the hub are dropped
        // here.
        if (listener && wanted) listener->transportDidReceive(std::move(packets), offline);
    }

    void hubDisconnect(const Error& error) override {
        // Cleared before the listener is told, so isConnected() is already false inside its
        // callback. wanted is tested after the callback, so a logout made in it also stops the
        // retry.
        connected = false;
        if (listener) listener->transportDidLoseConnection(error);
        if (!wanted || error.code == static_cast<std::int64_t>(IMErrorCode::LoggedInElsewhere)) {
            wanted = false;
            return;
        }
        const std::uint64_t lost = session;
        reconnect = RunLoop::main().postAfter(
            kReconnectDelay, unbound(guarded([this, lost] {
                // The task has started, so its id is forgotten and cancelReconnect() has nothing
                // stale to cancel.
                reconnect = 0;
                if (!wanted || session != lost) return;
                hub_.login(weak_from_this(), account, password,
                           guarded([this, lost](std::optional<Error> failure) {
                               if (session != lost) return;
                               connected = !failure;
                               if (listener) listener->transportDidReconnect(failure);
                           }));
            })));
    }

    void cancelReconnect() {
        if (reconnect) RunLoop::main().cancel(reconnect);
        reconnect = 0;
    }

private:
    IMHub& hub_;
};

IMHubTransport::IMHubTransport(IMHub& hub) : hub_(hub), link_(std::make_shared<Link>(hub)) {}

IMHubTransport::~IMHubTransport() {
    logout();
}

void IMHubTransport::setListener(Listener* listener) {
    link_->listener = listener;
}

void IMHubTransport::login(std::string account, std::string password, Completion done) {
    link_->cancelReconnect();
    link_->account = account;
    link_->password = password;
    link_->wanted = true;
    // If this login takes number 1 and a logout makes it 2 before the answer comes, the late
    // success finds 2 against 1 and leaves connected false. The caller's done still hears the
    // outcome.
    const std::uint64_t session = ++link_->session;
    hub_.login(link_, std::move(account), std::move(password),
               link_->guarded([link = link_.get(), session,
                               done = std::move(done)](std::optional<Error> error) {
                   if (link->session == session) {
                       link->connected = !error;
                       if (error) link->wanted = false;
                   }
                   if (done) done(error);
               }));
}

void IMHubTransport::logout() {
    link_->cancelReconnect();
    ++link_->session;
    link_->wanted = false;
    link_->connected = false;
    link_->password.clear();
    // The hub knows the link by its address, so the link must be logged out before it is freed;
    // the destructor relies on this.
    hub_.logout(link_.get());
}

bool IMHubTransport::isConnected() const {
    return link_->connected;
}

void IMHubTransport::send(IMPacket packet, SendCompletion done) {
    hub_.send(link_.get(), std::move(packet), link_->guarded(std::move(done)));
}

void IMHubTransport::upload(Data bytes, UploadCompletion done) {
    hub_.upload(std::move(bytes), link_->guarded(std::move(done)));
}

void IMHubTransport::download(std::string remotePath, DownloadCompletion done) {
    hub_.download(remotePath, link_->guarded(std::move(done)));
}

}  // namespace sys
