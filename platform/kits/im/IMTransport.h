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
        // service kept while the account was away come as one batch with `offline` set (none:
        // no batch; an empty one after the archive brought some, see transportDidReadArchive),
        // before the login is said to be complete. Each packet is handed back to acknowledge()
        // once it is kept for good; until then the service keeps it too.
        virtual void transportDidReceive(std::vector<IMPacket> packets, bool offline) = 0;
        // The connection broke; the transport reconnects by itself unless the error says the
        // account logged in elsewhere.
        virtual void transportDidLoseConnection(const Error& error) = 0;
        // The end of a reconnection by the transport itself.
        virtual void transportDidReconnect(std::optional<Error> error) = 0;

        // Whether the listener reads the service's archive of the account after each
        // (re)login, and where it got to (none: nothing read yet). Asked as each login starts.
        struct ArchiveStart {
            bool reads = false;
            std::optional<IMArchivePosition> position;
        };
        virtual ArchiveStart transportArchiveStart() { return {}; }
        // Part of what the archive holds for the account, oldest first, each packet dated by
        // the archive and handed back to acknowledge() once kept, as received ones are; the
        // position reached once every one of them is kept. The first of a new listener's
        // reading may bring only its position. Comes after a login's kept batch arrived and
        // before it is handed over (see transportDidReceive).
        virtual void transportDidReadArchive(std::vector<IMPacket> /*packets*/,
                                             IMArchivePosition /*reached*/) {}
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
