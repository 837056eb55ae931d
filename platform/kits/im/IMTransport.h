#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMArchivePosition.h"
#include "platform/kits/im/IMPacket.h"

namespace sys {

// The IM client's road to the service: connecting and logging an account in, packets both
// ways, attachments, and keeping the connection up. Every callback arrives on the main run
// loop; none arrives after the transport is destroyed.
class IMTransport {
public:
    // The client's side of the road.
    class Listener {
    public:
        virtual ~Listener() = default;
        // Packets for the account logging in or logged in. After each (re)login the packets the
        // service kept while the account was away come (see transportDidReceiveKept), and the
        // last of them, or none, with `offline` set before the login is said to be complete:
        // the batch's end (again after a reading of the archive that brought some). Each packet
        // is handed back to acknowledge() once it is kept for good; until then the service
        // keeps it too.
        virtual void transportDidReceive(std::vector<IMPacket> packets, bool offline) = 0;
        // The connection broke; the transport reconnects by itself unless the error says the
        // account logged in elsewhere.
        virtual void transportDidLoseConnection(const Error& error) = 0;
        // The end of a reconnection by the transport itself.
        virtual void transportDidReconnect(std::optional<Error> error) = 0;

        // Part of what the service kept for the account while it was away, oldest first: the
        // login's batch as it comes, and what a reading of its archive brings. Kept and
        // acknowledged as received packets are, told as offline messages.
        virtual void transportDidReceiveKept(std::vector<IMPacket> packets) {
            transportDidReceive(std::move(packets), false);
        }

        // Whether the listener reads the service's archive of the account after each
        // (re)login, and where it got to (none: nothing read yet). Asked as each login starts.
        struct ArchiveStart {
            bool reads = false;
            std::optional<IMArchivePosition> position;
        };
        virtual ArchiveStart transportArchiveStart() { return {}; }
        // Everything of the archive up to `reached` has been handed over (or was not for the
        // listener): where the next login's reading starts, once every packet handed over
        // before it is kept. A packet may carry such a position of its own
        // (IMPacket::archiveReached), kept with it.
        virtual void transportDidReachArchive(IMArchivePosition /*reached*/) {}
    };

    using Completion = std::function<void(std::optional<Error> error)>;
    // The time (milliseconds since 1970) at which the service accepted the packet.
    using SendCompletion = std::function<void(std::optional<Error> error, std::int64_t timestamp)>;
    using UploadCompletion = std::function<void(std::string remotePath, std::optional<Error>)>;
    using DownloadCompletion = std::function<void(std::optional<Data> bytes, std::optional<Error>)>;

    virtual ~IMTransport() = default;

    // The transport sys::Config chooses: "im_transport" "xmpp" (the default; see
    // XmppTransport::settingsFromConfig) or "hub" (the IM service inside this process).
    static std::unique_ptr<IMTransport> makeConfigured();

    // The main run loop's clock in milliseconds since 1970, the unit of packet time stamps.
    static std::int64_t nowMilliseconds();

    // Not owned; the listener outlives the transport.
    virtual void setListener(Listener* listener) = 0;
    // Connects and authenticates the account.
    virtual void login(std::string account, std::string password, Completion done) = 0;
    // Disconnects at once; nothing more arrives for the account.
    virtual void logout() = 0;
    // The end of the process: logs out and stops the transport's threads, joined before this
    // returns. Nothing arrives afterwards, and nothing asked afterwards is done.
    virtual void shutdown() { logout(); }
    // Thread-safe.
    virtual bool isConnected() const = 0;
    // A lost connection of the logged-in account is tried at once (the app came back, the
    // network changed, the user is sending), also after reconnecting gave up; nothing while
    // it is up or a try is under way.
    virtual void reconnectNow() {}
    virtual void send(IMPacket packet, SendCompletion done) = 0;
    virtual void upload(Data bytes, UploadCompletion done) = 0;
    virtual void download(std::string remotePath, DownloadCompletion done) = 0;
    // The listener kept the packet with this receipt for good: the service may forget it. A
    // packet never acknowledged comes again after the next login. A transport whose service
    // hands each packet over once (the hub inside the process) has nothing to tell.
    virtual void acknowledge(std::uint64_t /*receipt*/) {}
};

}  // namespace sys
