/*
 * Plays an XMPP server for one client at a time on a thread of its own. The public calls store
 * text or flags under the mutex, and those that need the thread's attention write to an eventfd
 * that its polls watch. run accepts a connection and hands it to serve, which collects bytes until
 * the connection ends; answer cuts complete elements from them and replies. Scripted text waits
 * until a ping has marked the session as up, while login text goes out inside answer at its
 * moment. Nothing is written to the client with the mutex held.
 */
#include "testing/FakeXmppServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <regex>
#include <utility>

#include "testing/LoopbackSocket.h"

namespace testing {
namespace {

std::string attribute(const std::string& element, const char* name) {
    // The leading whitespace keeps `id` from matching inside `queryid`.
    const std::regex pattern(std::string("\\s") + name + "=[\"']([^\"']*)[\"']");
    std::smatch match;
    // Only the opening tag is searched, so a child's attribute is not taken for the element's own.
    const std::string head = element.substr(0, element.find('>'));
    return std::regex_search(head, match, pattern) ? match[1].str() : std::string();
}

std::string textOf(const std::string& element, const char* name) {
    const std::string open = std::string("<") + name + ">";
    const std::size_t start = element.find(open);
    if (start == std::string::npos) return {};
    const std::size_t end = element.find(std::string("</") + name + ">", start);
    return element.substr(start + open.size(), end - start - open.size());
}

// The length of the first complete element of `text` (which starts with "<"), or 0.
std::size_t elementLength(const std::string& text) {
    // For `<iq id='1'><ping/></iq>` the name ends at 3, the tag at 10 and the closing tag starts
    // at 18, so the length is 23.
    const std::size_t nameEnd = text.find_first_of(" />", 1);
    const std::size_t tagEnd = text.find('>');
    if (nameEnd == std::string::npos || tagEnd == std::string::npos) return 0;
    if (text[tagEnd - 1] == '/') return tagEnd + 1;
    const std::string close = "</" + text.substr(1, nameEnd - 1) + ">";
    const std::size_t closeAt = text.find(close, tagEnd);
    return closeAt == std::string::npos ? 0 : closeAt + close.size();
}

}  // namespace

FakeXmppServer::FakeXmppServer(std::string account, std::string domain)
    : account_(std::move(account)), domain_(std::move(domain)) {
    listener_ = listenOnLoopback(4, port_);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last: the thread uses the listener and the eventfd without the mutex, so both must
    // be in place and stay as they are.
    thread_ = std::thread([this] { run(); });
}

FakeXmppServer::~FakeXmppServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    signal();
    // The thread polls both descriptors until it returns, so they are closed only after the join.
    thread_.join();
    ::close(listener_);
    ::close(wake_);
}

void FakeXmppServer::signal() {
    // An eventfd adds up what is written, so several signals may arrive as one wake; the thread
    // therefore looks at the whole state and not at a single request.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

void FakeXmppServer::send(std::string text) {
    {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(std::move(text));
    }
    signal();
}

void FakeXmppServer::sendWhileLoggingIn(std::string text, LoginMoment moment) {
    // No signal is needed, since answer looks into these queues itself when the bind or the
    // presence arrives.
    std::lock_guard lock(mutex_);
    (moment == LoginMoment::AfterBind ? afterBind_ : afterPresence_).push_back(std::move(text));
}

void FakeXmppServer::dropClient() {
    {
        std::lock_guard lock(mutex_);
        dropRequested_ = true;
    }
    signal();
}

void FakeXmppServer::dropClientOnReceiving(std::string part) {
    std::lock_guard lock(mutex_);
    dropOnReceiving_ = std::move(part);
}

void FakeXmppServer::dieAtNextAuthentication() {
    std::lock_guard lock(mutex_);
    dieAtAuthentication_ = true;
}

void FakeXmppServer::holdArchivePages() {
    std::lock_guard lock(mutex_);
    holdArchivePages_ = true;
}

std::vector<FakeXmppServer::HeldQuery> FakeXmppServer::heldArchivePages() const {
    std::lock_guard lock(mutex_);
    return heldArchivePages_;
}

int FakeXmppServer::loginSegments() const {
    std::lock_guard lock(mutex_);
    return loginSegments_;
}

namespace {

// How many segments carrying data the socket has received.
std::uint64_t dataSegmentsIn(int socket) {
    // The kernel's tcp_info goes on beyond the C library's (which the kernel's own header would
    // redefine): the fields up to the count of segments that carried data.
    struct {
        // getsockopt fills this by position, so order and widths must match the kernel's; the
        // fields before dataSegsIn serve to place it.
        tcp_info common;
        std::uint64_t pacingRate, maxPacingRate, bytesAcked, bytesReceived;
        std::uint32_t segsOut, segsIn, notSentBytes, minRtt, dataSegsIn;
    } info{};
    socklen_t size = sizeof info;
    // The kernel hands back the size it filled; a shorter one does not reach the end of the
    // struct, and the count is given as 0.
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || size < sizeof info) {
        return 0;
    }
    return info.dataSegsIn;
}

}  // namespace

int FakeXmppServer::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

std::string FakeXmppServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void FakeXmppServer::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read(wake_, &count, sizeof count);
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // With nobody connected there is nothing to drop, and a flag left set would close the
            // next client.
            dropRequested_ = false;
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) serve(client);
            std::lock_guard lock(mutex_);
            // serve may have read the wake that announced the stop, so without this second look
            // the next poll could wait for ever.
            if (stopping_) return;
        }
    }
}

void FakeXmppServer::serve(int client) {
    std::string pending;
    // Counts the stream openings answered on this connection: the first is offered SASL, later
    // ones the bind.
    int stage = 0;
    for (bool open = true; open;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read(wake_, &count, sizeof count);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, static_cast<std::size_t>(n));
            }
            open = answer(client, pending, stage);
        }
        std::deque<std::string> out;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || dropRequested_) {
                dropRequested_ = false;
                break;
            }
            // Taken under the lock but sent after it, so a slow client does not hold up callers;
            // before the session is up the texts stay queued.
            if (sessionUp_) out.swap(outgoing_);
        }
        for (const std::string& text : out) reply(client, text);
    }
    std::lock_guard lock(mutex_);
    sessionUp_ = false;
    ::close(client);
}

void FakeXmppServer::reply(int client, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // The kernel may take only part of the text. MSG_NOSIGNAL turns a vanished client into an
        // error instead of a SIGPIPE for the whole process.
        const ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void FakeXmppServer::replyAll(int client, std::deque<std::string>& queue) {
    std::deque<std::string> out;
    {
        std::lock_guard lock(mutex_);
        out.swap(queue);
    }
    for (const std::string& text : out) reply(client, text);
}

bool FakeXmppServer::answer(int client, std::string& pending, int& stage) {
    const std::string header =
        "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
        "xmlns:stream='http://etherx.jabber.org/streams' id='fake' from='" +
        domain_ + "' version='1.0' xml:lang='en'>";
    for (;;) {
        const std::size_t start = pending.find('<');
        if (start == std::string::npos) return true;
        pending.erase(0, start);
        if (pending.starts_with("<?xml")) {
            const std::size_t end = pending.find("?>");
            if (end == std::string::npos) return true;
            pending.erase(0, end + 2);
            continue;
        }
        if (pending.starts_with("</stream:stream>")) return false;
        // The stream element stays open for the whole connection, so it is taken by its opening
        // tag alone; elementLength would wait for its end.
        if (pending.starts_with("<stream:stream")) {
            const std::size_t end = pending.find('>');
            if (end == std::string::npos) return true;
            pending.erase(0, end + 1);
            bool scram;
            {
                std::lock_guard lock(mutex_);
                // Only read here: the flag has to last until the client's auth element arrives and
                // clears it.
                scram = dieAtAuthentication_;
            }
            const std::string mechanisms =
                std::string(scram ? "<mechanism>SCRAM-SHA-1</mechanism>" : "") +
                "<mechanism>PLAIN</mechanism>";
            reply(client, header + (stage == 0 ? "<stream:features><mechanisms "
                                                 "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
                                                     mechanisms + "</mechanisms></stream:features>"
                                               : "<stream:features><bind "
                                                 "xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                                                 "</stream:features>"));
            ++stage;
            continue;
        }
        const std::size_t length = elementLength(pending);
        if (length == 0) return true;
        const std::string element = pending.substr(0, length);
        // Removed before it is looked at, so an element no branch knows is dropped without an
        // answer.
        pending.erase(0, length);
        {
            std::lock_guard lock(mutex_);
            // Checked ahead of the branches, so the element itself gets no answer; those before it
            // already have theirs.
            if (!dropOnReceiving_.empty() && element.find(dropOnReceiving_) != std::string::npos) {
                dropOnReceiving_.clear();
                return false;
            }
        }
        if (element.starts_with("<auth")) {
            {
                std::lock_guard lock(mutex_);
                if (std::exchange(dieAtAuthentication_, false)) return false;
            }
            reply(client, "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        } else if (element.starts_with("<iq") && element.find("xmpp-bind") != std::string::npos) {
            {
                // Before the answer: what the client writes once bound is not counted yet.
                std::lock_guard lock(mutex_);
                segmentsAtBind_ = dataSegmentsIn(client);
                // Each login is measured afresh, once its presence and then a ping have come.
                presenceSeen_ = false;
                loginMeasured_ = false;
            }
            reply(client, "<iq type='result' id='" + attribute(element, "id") +
                              "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + account_ +
                              "@" + domain_ + "/" + textOf(element, "resource") +
                              "</jid></bind></iq>");
            replyAll(client, afterBind_);
        } else if (element.starts_with("<presence") &&
                   attribute(element, "type") != "unavailable") {
            {
                std::lock_guard lock(mutex_);
                presenceSeen_ = true;
            }
            replyAll(client, afterPresence_);
        } else if (element.starts_with("<iq") &&
                   element.find("urn:xmpp:mam:2") != std::string::npos) {
            const std::size_t query = element.find("<query");
            {
                std::lock_guard lock(mutex_);
                if (holdArchivePages_ && query != std::string::npos) {
                    // queryid sits on the query, not on the iq, and attribute reads only the first
                    // tag, so the text is cut there first; the npos check above keeps substr from
                    // throwing.
                    heldArchivePages_.push_back(
                        {attribute(element, "id"), attribute(element.substr(query), "queryid")});
                    continue;
                }
            }
            reply(client, "<iq type='result' id='" + attribute(element, "id") +
                              "'><fin xmlns='urn:xmpp:mam:2' complete='true'/></iq>");
        } else if (element.starts_with("<iq") &&
                   element.find("urn:xmpp:ping") != std::string::npos) {
            {
                // Counted before the answer that completes the client's login goes out.
                std::lock_guard lock(mutex_);
                // Only the first ping after the presence counts: with 5 segments at the bind and 6
                // now, the login took 1.
                if (presenceSeen_ && !loginMeasured_) {
                    loginSegments_ = static_cast<int>(dataSegmentsIn(client) - segmentsAtBind_);
                    loginMeasured_ = true;
                }
                // Further pings on the connection add no session. Counting comes before the
                // answer, so a client that has seen it finds its session counted.
                if (!sessionUp_) {
                    sessionUp_ = true;
                    ++sessions_;
                }
            }
            reply(client, "<iq type='result' id='" + attribute(element, "id") + "' from='" +
                              domain_ + "'/>");
        }
    }
}

}  // namespace testing
