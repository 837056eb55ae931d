#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kits/im/IMTransport.h"

namespace sys {

// The road to an XMPP server (libstrophe on a thread of its own; everything reaches the client
// on the main run loop). An account logs in as <account>@<domain>/<resource>; every login of
// the same account uses the same resource, so a second login takes over and the first hears
// LoggedInElsewhere. After the login the account is present (initial presence), and the
// messages the server kept for it arrive as the offline batch, dated by the server's stamp,
// handed to the listener as they come; every other message is dated by its arrival, whatever
// delay stamp it carries. For a listener that reads the server's archive (XEP-0313), once the
// login is complete the archive is read from the listener's position up to the batch's first
// message and on after its last, page by page: what a broken session's end left neither with the
// listener nor in the server's offline store is there (see XmppStream). Every message carries
// the archive's id of it into the listener's position, so a login reads only what the last
// session missed; live messages reach the listener at once meanwhile. A listener that has read
// nothing yet keeps a start kFirstReadingSpan back before its presence leaves. A page answered
// with an error is asked again; a reading that cannot end keeps every later position back, and
// the next login reads on from its last page.
//
// A sent message counts as accepted once the server has handled it: a ping follows each
// message, and the server answers in order (a message it cannot deliver comes back as an error
// before that answer). A late answer is no failure: the message waits for it as long as the
// connection lives (see kAnswerTimeout). A lost connection is tried again kReconnectDelay seconds
// later on the run loop's clock, then at doubling intervals up to kMaxReconnectDelay, until it
// succeeds, the server refuses the account, or Settings::giveUpAfter seconds have passed since it
// was lost; the listener hears that end. After giving up the transport still tries every
// kBackgroundRetryDelay seconds, and at once on reconnectNow(); each try that finds no server
// is told as the give-up was, one that succeeds as a reconnection. Before the give-up, a try
// asked for by reconnectNow() that finds no server leaves the next try where it was. Attachments go
// to the file host over HTTP (IMFileHost).
class XmppTransport final : public IMTransport {
public:
    struct Settings {
        std::string host = "127.0.0.1";
        int port = 5222;
        std::string domain = "localhost";
        std::string resource = "drapolix";
        // Base URL of the attachments' file host; empty: none.
        std::string fileHost;
        // Seconds after a lost connection at which reconnecting stops.
        double giveUpAfter = kGiveUpAfter;
    };

    static constexpr double kReconnectDelay = 2.0;
    static constexpr double kMaxReconnectDelay = 60.0;
    static constexpr double kGiveUpAfter = 300.0;
    // The pace of the tries once reconnecting gave up.
    static constexpr double kBackgroundRetryDelay = 300.0;
    // A login the server has not answered by then has failed. A sent message, or a page of the
    // archive, it has not answered by then means the connection stalled: it is dropped and made
    // again (as a lost one), and the message goes again once it is back.
    static constexpr double kAnswerTimeout = 30.0;
    // A listener that has read nothing of the archive yet starts this far back (seconds): the
    // messages that waited for the account are there, whatever ends the first logins.
    static constexpr double kFirstReadingSpan = 7 * 24 * 3600.0;
    // A page of the archive answered with an error is asked this many times in all, the
    // second time kArchiveRetryDelay seconds later, each further one twice as late; after
    // that the next login asks it.
    static constexpr int kArchiveTries = 3;
    static constexpr double kArchiveRetryDelay = 2.0;

    // From sys::Config: "im_host" (127.0.0.1), "im_port" (5222), "im_domain" (localhost),
    // "im_file_host" (the API host), "im_reconnect_give_up" (seconds, 300).
    static Settings settingsFromConfig();
    // Only a server on this machine is reached without TLS: a login anywhere else travels
    // encrypted to a server whose certificate checks out, or not at all.
    static bool requiresTls(std::string_view host);

    explicit XmppTransport(Settings settings);
    ~XmppTransport() override;
    XmppTransport(const XmppTransport&) = delete;
    XmppTransport& operator=(const XmppTransport&) = delete;

    void setListener(Listener* listener) override;
    void login(std::string account, std::string password, Completion done) override;
    void logout() override;
    // Logs out and ends the stream's thread. The file host's HTTP client stops with every
    // client (HttpClient::shutdownAll).
    void shutdown() override;
    bool isConnected() const override;
    void reconnectNow() override;
    // A logout's close of the stream is still under way: until it ends, the server may still
    // route messages to the session going away.
    bool isClosing() const;
    // A login (the account's own or a reconnection), a sent message or a page of the archive
    // waits for the server's answer: until it comes, only kAnswerTimeout ends the wait. While
    // nothing does, no answer is on its way from the server and only the run loop's clock brings
    // the next try.
    bool awaitsServer() const;
    void send(IMPacket packet, SendCompletion done) override;
    void upload(Data bytes, UploadCompletion done) override;
    void download(std::string remotePath, DownloadCompletion done) override;
    void acknowledge(std::uint64_t receipt) override;

private:
    class Link;

    std::shared_ptr<Link> link_;
};

}  // namespace sys
