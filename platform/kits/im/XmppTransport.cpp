#include "platform/kits/im/XmppTransport.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/kits/im/IMFileHost.h"
#include "platform/kits/im/IMStore.h"
#include "platform/kits/im/XmppArchive.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/kits/im/XmppStream.h"

namespace sys {
namespace {

constexpr const char* kPingXmlns = "urn:xmpp:ping";

// What is left of a deleted message outlasts any reading's reach back (a day for the phone's
// clock being off), so a reading never brings one back.
static_assert(IMStore::kDeletedKeptFor >= XmppTransport::kFirstReadingSpan + 24 * 3600);

Error errorOf(XmppStream::Failure failure) {
    switch (failure) {
        case XmppStream::Failure::Refused:
            return imError(IMErrorCode::LoginRefused, "IM login refused");
        case XmppStream::Failure::Conflict:
            return imError(IMErrorCode::LoggedInElsewhere, "The account logged in elsewhere");
        case XmppStream::Failure::Unreachable:
            return imError(IMErrorCode::ConnectionLost, "The IM service cannot be reached");
        case XmppStream::Failure::Malformed:
            return imError(IMErrorCode::ConnectionLost, "The IM service sent malformed data");
        case XmppStream::Failure::Lost:
            break;
    }
    return imError(IMErrorCode::ConnectionLost, "IM connection lost");
}

void cancelTask(RunLoop::TaskId& task) {
    if (task) RunLoop::main().cancel(task);
    task = 0;
}

}  // namespace

// The transport's state, on the main thread. Owned by the transport alone: pending answers and
// the stream's events reach it only while the transport lives.
class XmppTransport::Link final : public XmppStream::Listener,
                                  public std::enable_shared_from_this<Link> {
public:
    explicit Link(Settings s) : settings(std::move(s)), files(settings.fileHost), stream(this) {}

    enum class Phase { Offline, LoggingIn, Online };

    struct PendingSend {
        std::string messageId;
        SendCompletion done;
        RunLoop::TaskId timeout = 0;
    };

    const Settings settings;
    IMFileHost files;
    IMTransport::Listener* listener = nullptr;
    std::string account;
    std::string password;
    std::atomic<bool> connected{false};
    Phase phase = Phase::Offline;
    // Logged in and not logged out: a lost connection is tried again.
    bool wanted = false;
    // Reconnecting gave up: the connection is still tried, at the slower pace, and at once when
    // asked (reconnectNow).
    bool gaveUp = false;
    // The login under way is the transport's own reconnection.
    bool reconnecting = false;
    // Counts logins and logouts: what belongs to an earlier one changes nothing.
    std::uint64_t session = 0;
    Completion loginDone;
    // A login sends a ping, its presence and a second ping, together; the server answers in
    // order. Before the first answer it had not taken the presence, so nothing it kept for the
    // account can have come (only live messages sent to this very resource); after it, what it
    // kept comes first, as one run of messages each stamped with its delay; the first message
    // it did not stamp ends that run; the second answer completes the login.
    enum class LoginWindow { BeforePresence, Kept, AfterKept };
    LoginWindow window = LoginWindow::BeforePresence;
    std::string presencePing;
    std::string loginPing;
    RunLoop::TaskId loginTimeout = 0;
    RunLoop::TaskId reconnectTask = 0;
    // When the back-off's next try is due (the run loop's clock), while one is scheduled.
    double nextTryAt = 0;
    // The try under way was asked for (reconnectNow) in place of the back-off's next one: if it
    // finds nobody, that one is kept where it was.
    bool askedTry = false;
    double nextDelay = kReconnectDelay;
    // When the connection that is being tried again was lost (the run loop's clock).
    double lostAt = 0;
    // What the server kept for the account, as it arrives during the login: handed over
    // together once the pass of the stream that brought it is handled (or before anything
    // after it), each part stored and acknowledged as it comes.
    std::vector<IMPacket> kept;
    bool keptFlushPosted = false;
    // The login brought kept messages: the listener hears of the batch's end.
    bool keptAny = false;
    // For a listener that reads the archive: where each login starts, and the reading of what
    // the archive holds that neither the listener nor the login's batch brought. Forgotten
    // whole at each login, logout and lost connection.
    struct ArchiveReading {
        IMTransport::Listener::ArchiveStart start;
        // The start is a time only (a store's first start, see streamDidConnect): the first
        // message kept for the account may move it earlier (keepFirstKept).
        bool timeStart = false;
        // The archive's id of the first message the login's batch brought ("" none, or it
        // was not archived), and whether that first kept message came.
        std::string firstKeptId;
        bool keptSeen = false;
        // Where the last archived message of the batch stands: the archive is read on from
        // there too, for what reached the account after it without the offline store (taken
        // by another client of the account that read the archive instead).
        std::optional<IMArchivePosition> lastKept;
        // The reading, after the login: the query under way ("" none), where it reads from
        // and up to which message ("" to the end), what the page under way brought for the
        // listener and the last message it held, and whether it met the message it reads up
        // to.
        bool reading = false;
        std::string query;
        IMArchivePosition from;
        std::string until;
        std::vector<IMPacket> page;
        std::optional<IMArchivePosition> last;
        bool metUntil = false;
        bool brought = false;
        RunLoop::TaskId timeout = 0;
        // The page under way was answered with an error this many times; the next try waits
        // on the run loop's clock.
        int failures = 0;
        RunLoop::TaskId retry = 0;
        // The reading stopped before its end (its page kept failing): nothing that came after
        // the first message not read may be where the next login starts, so positions stay
        // held for the rest of the session, and the next login reads on from the last page.
        bool unfinished = false;
        // While the login or the reading is under way, the position of the newest message
        // that came (in the order the server sent them) waits: the reading may still bring
        // older ones. Told once the reading ends.
        std::optional<IMArchivePosition> newest;
    };
    ArchiveReading archive;
    // Sent messages waiting for the server, by the id of the ping that follows each.
    std::map<std::string, PendingSend> pending;
    std::uint64_t counter = 0;
    XmppStream stream;

    template <class Fn>
    auto guarded(Fn fn) {
        return [weak = weak_from_this(), fn = std::move(fn)](auto&&... args) mutable {
            if (weak.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    template <class Fn>
    void later(Fn fn) {
        RunLoop::main().post(unbound(guarded(std::move(fn))));
    }

    std::string nextId(const char* prefix) { return prefix + std::to_string(++counter); }

    XmppElement ping(const std::string& id) const {
        XmppElement iq("iq");
        iq.setAttribute("type", "get").setAttribute("id", id).setAttribute("to", settings.domain);
        iq.addChild(XmppElement("ping", kPingXmlns));
        return iq;
    }

    // ---- Logging in.

    void login(std::string name, std::string secret, Completion done) {
        if (!XmppPacketCodec::isValidAccount(name)) {
            later([done = std::move(done)] {
                if (done) done(imError(IMErrorCode::LoginRefused, "IM login refused"));
            });
            return;
        }
        if (phase != Phase::Offline) logout();
        cancelTask(reconnectTask);
        account = std::move(name);
        password = std::move(secret);
        wanted = true;
        gaveUp = false;
        askedTry = false;
        ++session;
        loginDone = std::move(done);
        nextDelay = kReconnectDelay;
        startLogin(false);
    }

    void startLogin(bool own) {
        reconnecting = own;
        phase = Phase::LoggingIn;
        forgetKept();
        window = LoginWindow::BeforePresence;
        presencePing.clear();
        loginPing.clear();
        forgetArchive();
        stream.connect({settings.host, settings.port,
                        account + "@" + settings.domain + "/" + settings.resource, password,
                        requiresTls(settings.host)});
        awaitLoginAnswer();
    }

    // The login fails unless the server answers within kAnswerTimeout.
    void awaitLoginAnswer() {
        cancelTask(loginTimeout);
        loginTimeout = RunLoop::main().postAfter(
            kAnswerTimeout, unbound(guarded([this, s = session] {
                loginTimeout = 0;
                if (session != s || phase != Phase::LoggingIn) return;
                stream.disconnect();
                loginFailed(XmppStream::Failure::Unreachable, "no answer from the server");
            })));
    }

    void streamDidConnect() override {
        if (phase != Phase::LoggingIn) return;
        // Presence makes the account reachable and has the server hand over what it kept (see
        // LoginWindow); one command, so that nothing of this side comes between.
        presencePing = nextId("presence-");
        loginPing = nextId("login-");
        const std::uint64_t s = session;
        archive.start =
            listener ? listener->transportArchiveStart() : IMTransport::Listener::ArchiveStart{};
        if (session != s) return;
        // A listener that has read nothing yet (a new install, or a store of an earlier
        // version) keeps where it starts before the presence leaves: the presence has the server
        // hand over what waited, and when the app ends before that is stored, the server gives
        // back to its offline store only the last of it (as far as its stream-management queue
        // held it). The rest is in the archive alone, so the start is far enough back to hold
        // every message that may have waited, whatever ends the first logins: the messages of
        // the last kFirstReadingSpan come, the account's older history does not.
        if (archive.start.reads && !archive.start.position) {
            const auto span = static_cast<std::int64_t>(kFirstReadingSpan * 1000);
            archive.start.position = IMArchivePosition{
                "", std::max<std::int64_t>(IMTransport::nowMilliseconds() - span, 1)};
            if (listener) listener->transportDidReachArchive(*archive.start.position);
            if (session != s) return;
        }
        archive.timeStart = archive.start.position && archive.start.position->after.empty();
        std::vector<XmppElement> login;
        login.push_back(ping(presencePing));
        login.push_back(XmppElement("presence"));
        login.push_back(ping(loginPing));
        stream.send(std::move(login));
    }

    void loginSucceeded() {
        const auto keep = shared_from_this();
        cancelTask(loginTimeout);
        phase = Phase::Online;
        connected = true;
        gaveUp = false;
        askedTry = false;
        nextDelay = kReconnectDelay;
        const std::uint64_t s = session;
        // What the server kept is with the listener before the login is said to be complete,
        // so whoever hears of the login sees it.
        if (std::exchange(keptAny, false) && listener) listener->transportDidReceive({}, true);
        if (session != s) return;
        if (reconnecting) {
            if (listener) listener->transportDidReconnect(std::nullopt);
        } else if (Completion done = std::exchange(loginDone, nullptr)) {
            done(std::nullopt);
        }
        if (session != s || phase != Phase::Online) return;
        readArchive();
    }

    void loginFailed(XmppStream::Failure failure, const std::string& detail) {
        cancelTask(loginTimeout);
        phase = Phase::Offline;
        connected = false;
        Log::write("IM XMPP: the login of " + account + " failed: " + detail);
        const bool refused =
            failure == XmppStream::Failure::Refused || failure == XmppStream::Failure::Conflict;
        if (reconnecting && !refused) {
            scheduleReconnect();
            return;
        }
        wanted = false;
        const Error error = refused ? errorOf(XmppStream::Failure::Refused) : errorOf(failure);
        if (reconnecting) {
            if (listener) listener->transportDidReconnect(error);
        } else if (Completion done = std::exchange(loginDone, nullptr)) {
            done(error);
        }
    }

    void scheduleReconnect() {
        if (gaveUp) {
            // A try after the give-up found no server either: what waited for it fails.
            const std::uint64_t s = session;
            if (listener) listener->transportDidReconnect(gaveUpError());
            if (wanted && session == s) tryAgainIn(kBackgroundRetryDelay);
            return;
        }
        const double elapsed = RunLoop::main().now() - lostAt;
        if (elapsed >= settings.giveUpAfter) {
            giveUp();
            return;
        }
        if (std::exchange(askedTry, false)) {
            tryAgainIn(std::max(0.0, nextTryAt - RunLoop::main().now()));
            return;
        }
        // The last try falls at the moment of giving up.
        const double delay = std::min(nextDelay, settings.giveUpAfter - elapsed);
        nextDelay = std::min(nextDelay * 2, kMaxReconnectDelay);
        tryAgainIn(delay);
    }

    void tryAgainIn(double delay) {
        cancelTask(reconnectTask);
        nextTryAt = RunLoop::main().now() + delay;
        reconnectTask = RunLoop::main().postAfter(delay, unbound(guarded([this, s = session] {
                                                      reconnectTask = 0;
                                                      if (wanted && session == s) startLogin(true);
                                                  })));
    }

    static Error gaveUpError() {
        return imError(IMErrorCode::ConnectionLost, "The IM service could not be reached again");
    }

    // The messages that waited fail, but the account stays wanted: the connection is tried
    // again now and then, and at once when someone asks.
    void giveUp() {
        gaveUp = true;
        Log::write("IM XMPP: " + account + " stops reconnecting; tries again every " +
                   std::to_string(static_cast<int>(kBackgroundRetryDelay)) + " s");
        const std::uint64_t s = session;
        if (listener) listener->transportDidReconnect(gaveUpError());
        if (wanted && session == s) tryAgainIn(kBackgroundRetryDelay);
    }

    void reconnectNow() {
        if (!wanted || phase != Phase::Offline || account.empty()) return;
        askedTry = !gaveUp && reconnectTask != 0;
        cancelTask(reconnectTask);
        startLogin(true);
    }

    // ---- What the server kept.

    void keepKept(IMPacket packet) {
        kept.push_back(std::move(packet));
        if (std::exchange(keptFlushPosted, true)) return;
        later([this, s = session] {
            keptFlushPosted = false;
            if (session == s) flushKept();
        });
    }

    // Hands over what the server kept and came so far: before anything that came after it.
    void flushKept() {
        if (kept.empty()) return;
        keptAny = true;
        if (listener) listener->transportDidReceiveKept(std::exchange(kept, {}));
    }

    void forgetKept() {
        kept.clear();
        keptAny = false;
    }

    // ---- The archive.

    // What the server kept while the account was away comes as the login's batch, stored as it
    // arrives, but only as far as its stream-management queue held it when a session broke (a
    // prosody keeps 500 stanzas and overwrites the oldest; and a session that asked the archive
    // anything has its unacknowledged messages left to the archive alone). So once the login
    // is complete the archive is read from the listener's position up to the first message of
    // the batch (the batch has the rest), or to its end when the batch brought none, a page at
    // a time, each page handed over with the position it reaches; then on after the batch's
    // last message. Messages cross once: what the batch brought is not read again, and the
    // position follows every message that came (the server stamps its archive id on each), so
    // the next login reads only what this one missed. Live messages go to the listener at
    // once meanwhile.
    void readArchive() {
        if (!archive.start.reads || !archive.start.position) return;
        archive.reading = true;
        archive.until = archive.firstKeptId;
        askPage(*archive.start.position);
    }

    // The reading ended: the newest message that came meanwhile is where the next starts. A
    // reading up to the batch goes on after the batch. A reading that stopped before its end
    // leaves the position where its last page got to.
    void finishReading() {
        if (!archive.unfinished && archive.reading && !archive.until.empty() && archive.lastKept) {
            archive.until.clear();
            archive.metUntil = false;
            askPage(*archive.lastKept);
            return;
        }
        cancelTask(archive.timeout);
        cancelTask(archive.retry);
        archive.reading = false;
        std::optional<IMArchivePosition> reached = std::exchange(archive.newest, std::nullopt);
        if (archive.unfinished) reached.reset();
        const std::uint64_t s = session;
        if (reached && listener) listener->transportDidReachArchive(*reached);
        if (session != s) return;
        // The batch's end again, after what the reading added to it.
        if (std::exchange(archive.brought, false) && listener) {
            listener->transportDidReceive({}, true);
        }
    }

    // The page under way was answered with an error (its messages up to `reached` handed
    // over): asked again a while later, a few times; then the reading stops where it got to,
    // and the next login asks from there.
    void pageFailed(const IMArchivePosition& reached) {
        if (++archive.failures < kArchiveTries) {
            const double delay = kArchiveRetryDelay * (1 << (archive.failures - 1));
            Log::write("IM XMPP: the archive of " + account +
                       " could not be read; asked again in " +
                       std::to_string(static_cast<int>(delay)) + " s");
            cancelTask(archive.retry);
            archive.retry = RunLoop::main().postAfter(
                delay, unbound(guarded([this, reached, s = session] {
                    archive.retry = 0;
                    if (session == s && phase == Phase::Online && archive.reading) {
                        askPage(reached);
                    }
                })));
            return;
        }
        Log::write("IM XMPP: the archive of " + account +
                   " could not be read; the next login reads on from where it got to");
        archive.unfinished = true;
        finishReading();
    }

    void forgetArchive() {
        cancelTask(archive.timeout);
        cancelTask(archive.retry);
        archive = {};
    }

    // A login or the reading is under way, or the reading stopped before its end: positions
    // of what comes wait (for the reading's end, or for the next login's).
    bool holdsPositions() const {
        return phase == Phase::LoggingIn || archive.reading || archive.unfinished;
    }

    // Where a message that came stands in the archive: kept with it, or the newest held.
    void followArchive(const XmppElement& stanza, IMPacket& packet) {
        packet.archiveId = XmppArchive::archiveIdOf(stanza, ownJid());
        if (!archive.start.reads || packet.archiveId.empty()) return;
        const IMArchivePosition position{packet.archiveId, packet.timestamp};
        const bool wasKept =
            phase == Phase::LoggingIn && window == LoginWindow::Kept && packet.stampedToTheSecond;
        if (wasKept) archive.lastKept = position;
        if (holdsPositions()) {
            archive.newest = position;
        } else {
            packet.archiveReached = position;
        }
    }

    std::string ownJid() const { return account + "@" + settings.domain; }

    // The first message the server kept for the account names where the batch starts in the
    // archive. A start that is a time only (a store that had read nothing) moves to a second
    // before that message when the message is older (the offline store and the archive stamp
    // a message apart, in whole seconds): it comes before any question to the archive, since
    // the server gives a broken session's unacknowledged messages back to its offline store
    // only while the session has asked the archive nothing.
    void keepFirstKept(const XmppElement& stanza, const IMPacket& packet) {
        archive.keptSeen = true;
        archive.firstKeptId = XmppArchive::archiveIdOf(stanza, ownJid());
        if (!archive.timeStart) return;
        const std::int64_t before = packet.timestamp - 1000;
        if (before <= 0 || before >= archive.start.position->since) return;
        archive.start.position = IMArchivePosition{"", before};
        if (listener) listener->transportDidReachArchive(*archive.start.position);
    }

    void askPage(const IMArchivePosition& from) {
        archive.from = from;
        archive.page.clear();
        archive.last.reset();
        XmppElement query = XmppArchive::pageQuery(nextId("archive-"), from, archive.until);
        archive.query = std::string(query.attribute("id"));
        stream.send(std::move(query));
        // Unanswered that long, the connection has stalled, as for a sent message.
        cancelTask(archive.timeout);
        archive.timeout = RunLoop::main().postAfter(
            kAnswerTimeout, unbound(guarded([this, s = session] {
                archive.timeout = 0;
                if (session != s || phase != Phase::Online || archive.query.empty()) return;
                stream.disconnect();
                connectionLost(XmppStream::Failure::Lost,
                               "no answer from the archive in " +
                                   std::to_string(static_cast<int>(kAnswerTimeout)) + " s");
            })));
    }

    // A result of an archive query: only the account's own archive answering the query under
    // way is believed. The account's own messages and bounces are not for the listener, nor is
    // what the login's batch brought (from the message the reading goes up to on).
    void archived(const XmppElement& stanza) {
        const auto item = XmppArchive::itemOf(stanza, archive.query, ownJid());
        if (!item) {
            Log::write("IM XMPP: an archive result that is not an answer to " + account +
                       "'s query was dropped");
            stream.acknowledge(stanza.receipt);
            return;
        }
        if (!archive.until.empty() && item->position.after == archive.until) {
            archive.metUntil = true;
        }
        if (archive.metUntil) {
            // A server that does not bound a reading by an id sends the rest of the archive.
            stream.acknowledge(stanza.receipt);
            return;
        }
        archive.last = item->position;
        // Read to the archive's end, the results are the newest there is as they come.
        if (archive.until.empty()) archive.newest = item->position;
        std::optional<IMPacket> packet;
        if (item->message->attribute("type") != "error") {
            XmppPacketCodec::Decoded decoded =
                XmppPacketCodec::decode(*item->message, settings.domain,
                                        IMTransport::nowMilliseconds(), item->position.after);
            const bool others = !decoded.packet ||
                                (decoded.packet->to == account && decoded.packet->from != account);
            if (others && !decoded.problem.empty()) Log::write("IM XMPP: " + decoded.problem);
            if (others) packet = std::move(decoded.packet);
        }
        if (!packet) {
            stream.acknowledge(stanza.receipt);
            return;
        }
        packet->receipt = stanza.receipt;
        packet->archiveId = item->position.after;
        // Read up to the login's batch, it came to the server before anything of the login.
        packet->precedesLogin = !archive.until.empty();
        if (item->position.since > 0) {
            packet->timestamp = item->position.since;
            packet->stampedToTheSecond = true;
        }
        archive.page.push_back(std::move(*packet));
    }

    void pageAnswered(const XmppElement& answer) {
        archive.query.clear();
        cancelTask(archive.timeout);
        const bool failed = answer.attribute("type") == "error";
        // The message the position names is gone from the archive (it expired): on from its time.
        if (failed && XmppArchive::isUnknownPosition(answer) && !archive.from.after.empty()) {
            askPage({"", archive.from.since});
            return;
        }
        const IMArchivePosition reached = archive.last.value_or(archive.from);
        std::vector<IMPacket> packets = std::exchange(archive.page, {});
        const std::uint64_t s = session;
        if (!packets.empty() && listener) {
            archive.brought = true;
            listener->transportDidReceiveKept(std::move(packets));
            if (session != s || !archive.reading) return;
        }
        if (reached != archive.from && listener) {
            listener->transportDidReachArchive(reached);
            if (session != s || !archive.reading) return;
        }
        if (failed) {
            pageFailed(reached);
            return;
        }
        archive.failures = 0;
        // A page that names no message, or none beyond where it started, is taken for the last.
        const XmppArchive::PageEnd end = XmppArchive::pageEndOf(answer);
        if (end.complete || archive.metUntil || !archive.last ||
            reached.after == archive.from.after) {
            finishReading();
            return;
        }
        askPage(reached);
    }

    // ---- Logging out.

    void logout() {
        cancelTask(reconnectTask);
        cancelTask(loginTimeout);
        ++session;
        if (phase == Phase::Online) {
            XmppElement gone("presence");
            gone.setAttribute("type", "unavailable");
            stream.send(std::move(gone));
        }
        if (phase != Phase::Offline) stream.disconnect();
        phase = Phase::Offline;
        wanted = false;
        gaveUp = false;
        askedTry = false;
        reconnecting = false;
        connected = false;
        password.clear();
        forgetKept();
        forgetArchive();
        failPending(imError(IMErrorCode::NotLoggedIn, "Logged off"));
        if (Completion done = std::exchange(loginDone, nullptr)) {
            later([done = std::move(done)] {
                done(imError(IMErrorCode::NotLoggedIn, "Logged off before the login ended"));
            });
        }
    }

    void failPending(const Error& error) {
        for (auto& [id, send] : std::exchange(pending, {})) {
            cancelTask(send.timeout);
            later([done = std::move(send.done), error] {
                if (done) done(error, 0);
            });
        }
    }

    // ---- The connection.

    void streamDidDisconnect(XmppStream::Failure failure, std::string detail) override {
        const auto keep = shared_from_this();
        connected = false;
        if (phase == Phase::LoggingIn) {
            loginFailed(failure, detail);
            return;
        }
        if (phase != Phase::Online) return;
        connectionLost(failure, detail);
    }

    // The connection of the logged-in account is gone: what waits for the server's answer
    // fails as lost with it (the client sends it again after the reconnection), and the
    // connection is tried again.
    void connectionLost(XmppStream::Failure failure, const std::string& detail) {
        const auto keep = shared_from_this();
        phase = Phase::Offline;
        connected = false;
        Log::write("IM XMPP: the connection of " + account + " ended: " + detail);
        forgetKept();
        forgetArchive();
        failPending(imError(IMErrorCode::ConnectionLost, "IM connection lost"));
        const Error error = failure == XmppStream::Failure::Conflict
                                ? errorOf(failure)
                                : imError(IMErrorCode::ConnectionLost, "IM connection lost");
        if (failure == XmppStream::Failure::Conflict) wanted = false;
        const std::uint64_t s = session;
        lostAt = RunLoop::main().now();
        if (listener) listener->transportDidLoseConnection(error);
        if (wanted && session == s) scheduleReconnect();
    }

    void streamDidReceive(XmppElement stanza) override {
        if (stanza.name == "iq") {
            answered(stanza);
        } else if (stanza.name == "message" && stanza.attribute("type") == "error") {
            bounced(stanza);
        } else if (stanza.name == "message") {
            received(stanza);
        }
    }

    void received(const XmppElement& stanza) {
        // Logged out: left unacknowledged, the server keeps it for the next login.
        if (phase == Phase::Offline) return;
        if (XmppArchive::isResult(stanza)) {
            archived(stanza);
            return;
        }
        const std::int64_t now = IMTransport::nowMilliseconds();
        XmppPacketCodec::Decoded decoded = XmppPacketCodec::decode(stanza, settings.domain, now);
        if (!decoded.problem.empty()) Log::write("IM XMPP: " + decoded.problem);
        if (!decoded.packet) {
            stream.acknowledge(stanza.receipt);
            return;
        }
        IMPacket& packet = *decoded.packet;
        packet.receipt = stanza.receipt;
        // Only the server's stamp on what it kept while the account was away dates a message;
        // any other is dated by its arrival, whatever delay its sender put in (a sender can
        // write one in the server's name).
        const bool wasKept =
            phase == Phase::LoggingIn && window == LoginWindow::Kept && decoded.delayed;
        if (!wasKept) packet.timestamp = now;
        if (phase == Phase::LoggingIn && window == LoginWindow::Kept && !wasKept) {
            window = LoginWindow::AfterKept;
        }
        if (wasKept) {
            packet.stampedToTheSecond = true;
            if (!archive.keptSeen) {
                const std::uint64_t s = session;
                keepFirstKept(stanza, packet);
                if (session != s || phase != Phase::LoggingIn) return;
            }
            followArchive(stanza, packet);
            keepKept(std::move(packet));
            return;
        }
        // A live message: at once, after what was kept before it.
        const std::uint64_t s = session;
        flushKept();
        if (session != s || phase == Phase::Offline) return;
        followArchive(stanza, packet);
        if (listener) listener->transportDidReceive({std::move(packet)}, false);
    }

    void answered(const XmppElement& iq) {
        const std::string_view type = iq.attribute("type");
        if (type != "result" && type != "error") return;
        const std::string id(iq.attribute("id"));
        if (phase == Phase::LoggingIn && !presencePing.empty() && id == presencePing) {
            window = LoginWindow::Kept;
            return;
        }
        if (phase == Phase::LoggingIn && !loginPing.empty() && id == loginPing) {
            // Whatever comes from here on is live, whatever it is stamped with.
            window = LoginWindow::AfterKept;
            loginPing.clear();
            const std::uint64_t s = session;
            flushKept();
            if (session == s && phase == Phase::LoggingIn) loginSucceeded();
            return;
        }
        if (phase == Phase::Online && !archive.query.empty() && id == archive.query) {
            pageAnswered(iq);
            return;
        }
        auto it = pending.find(id);
        if (it == pending.end()) return;
        PendingSend send = std::move(it->second);
        pending.erase(it);
        cancelTask(send.timeout);
        if (send.done) send.done(std::nullopt, IMTransport::nowMilliseconds());
    }

    // A message the server could not deliver came back.
    void bounced(const XmppElement& message) {
        const std::string_view id = message.attribute("id");
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const auto& p) { return p.second.messageId == id; });
        if (it == pending.end()) return;
        std::string condition = "error";
        if (const XmppElement* error = message.child("error"); error && !error->children.empty()) {
            condition = error->children.front().name;
        }
        PendingSend send = std::move(it->second);
        pending.erase(it);
        cancelTask(send.timeout);
        Log::write("IM XMPP: message " + send.messageId + " was not delivered: " + condition);
        if (send.done) {
            send.done(imError(IMErrorCode::MessageLost,
                              "The message was not delivered (" + condition + ")"),
                      0);
        }
    }

    // ---- Sending.

    void send(IMPacket packet, SendCompletion done) {
        auto fail = [&](IMErrorCode code, const char* text) {
            later([done = std::move(done), error = imError(code, text)] {
                if (done) done(error, 0);
            });
        };
        if (phase != Phase::Online) {
            return fail(IMErrorCode::NotLoggedIn, "Not logged in to the IM service");
        }
        if (packet.to.empty())
            return fail(IMErrorCode::InvalidMessage, "The message has no receiver");
        if (!XmppPacketCodec::isValidAccount(packet.to)) {
            return fail(IMErrorCode::InvalidMessage,
                        "The receiver is not an account of the IM service");
        }
        std::size_t size = 0;
        XmppElement stanza = XmppPacketCodec::encode(packet, settings.domain, &size);
        if (size > XmppPacketCodec::kMaxMessageBytes) {
            return fail(IMErrorCode::InvalidMessage, "The message is too large");
        }
        const std::string ack = nextId("ack-");
        std::vector<XmppElement> both;
        both.push_back(std::move(stanza));
        both.push_back(ping(ack));
        stream.send(std::move(both));
        // A server that leaves the ping unanswered that long has stalled, or the road to it
        // has: the message is not taken for lost (the server may have it, and confirm it
        // late), the connection is. It is dropped and made again, and the message goes again,
        // with the same id, once it is back; it fails only when reconnecting gives up.
        const RunLoop::TaskId timeout = RunLoop::main().postAfter(
            kAnswerTimeout, unbound(guarded([this, ack, s = session] {
                auto it = pending.find(ack);
                if (it == pending.end()) return;
                it->second.timeout = 0;
                if (session != s || phase != Phase::Online) return;
                stream.disconnect();
                connectionLost(XmppStream::Failure::Lost,
                               "no answer from the server in " +
                                   std::to_string(static_cast<int>(kAnswerTimeout)) + " s");
            })));
        pending.emplace(ack, PendingSend{packet.id, std::move(done), timeout});
    }
};

XmppTransport::Settings XmppTransport::settingsFromConfig() {
    const Config& config = Config::shared();
    Settings settings;
    settings.host = config.get("im_host", settings.host);
    settings.domain = config.get("im_domain", settings.domain);
    settings.fileHost = config.get("im_file_host", config.apiHost());
    const std::string port = config.get("im_port", std::to_string(settings.port));
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536) {
        settings.port = value;
    } else {
        Log::write("config: setting \"im_port\" is not a port number; using 5222");
    }
    const std::string giveUp = config.get("im_reconnect_give_up", "");
    int seconds = 0;
    const auto [last, failed] =
        std::from_chars(giveUp.data(), giveUp.data() + giveUp.size(), seconds);
    if (failed == std::errc() && last == giveUp.data() + giveUp.size() && seconds > 0) {
        settings.giveUpAfter = seconds;
    } else if (!giveUp.empty()) {
        Log::write("config: setting \"im_reconnect_give_up\" is not a number of seconds; using " +
                   std::to_string(static_cast<int>(kGiveUpAfter)));
    }
    return settings;
}

bool XmppTransport::requiresTls(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return false;
    // 127.0.0.0/8, written as four decimal numbers.
    if (!host.starts_with("127.")) return true;
    int parts = 0;
    for (std::size_t at = 0; at <= host.size();) {
        const std::size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view part = host.substr(at, dot - at);
        int value = -1;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 255) {
            return true;
        }
        ++parts;
        at = dot + 1;
    }
    return parts != 4;
}

XmppTransport::XmppTransport(Settings settings)
    : link_(std::make_shared<Link>(std::move(settings))) {}

XmppTransport::~XmppTransport() {
    link_->listener = nullptr;
    link_->logout();
}

void XmppTransport::setListener(Listener* listener) {
    link_->listener = listener;
}

void XmppTransport::login(std::string account, std::string password, Completion done) {
    link_->login(std::move(account), std::move(password), std::move(done));
}

void XmppTransport::logout() {
    link_->logout();
}

void XmppTransport::shutdown() {
    link_->logout();
    link_->stream.shutdown();
}

bool XmppTransport::isConnected() const {
    return link_->connected;
}

bool XmppTransport::isClosing() const {
    return link_->stream.isClosing();
}

bool XmppTransport::awaitsServer() const {
    return link_->phase == Link::Phase::LoggingIn || !link_->pending.empty() ||
           !link_->archive.query.empty();
}

void XmppTransport::reconnectNow() {
    link_->reconnectNow();
}

void XmppTransport::send(IMPacket packet, SendCompletion done) {
    link_->send(std::move(packet), std::move(done));
}

void XmppTransport::acknowledge(std::uint64_t receipt) {
    link_->stream.acknowledge(receipt);
}

void XmppTransport::upload(Data bytes, UploadCompletion done) {
    link_->files.upload(std::move(bytes), {link_->account, link_->password},
                        link_->guarded(std::move(done)));
}

void XmppTransport::download(std::string remotePath, DownloadCompletion done) {
    link_->files.download(remotePath, link_->guarded(std::move(done)));
}

}  // namespace sys
