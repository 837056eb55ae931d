#include "tools/demoservice/DemoGoddesses.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/kits/im/IMTransport.h"
#include "platform/kits/im/XmppPacketCodec.h"
#include "platform/kits/im/XmppStream.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/ServiceLog.h"

namespace demoservice {
namespace {

using People = std::map<std::string, IMAccount>;  // by account name

// Values of "action" in a chat message's extension: a goddess's goods picks, a red packet.
constexpr const char* kGoodsPicksAction = "4";
constexpr const char* kRedPacketAction = "7";
constexpr const char* kOmnibusAction = "6";
// A text naming omnibuses ("精选集") is answered with the seeded omnibus 1 (omnibuses.json).
constexpr const char* kOmnibusWord = "精选集";
constexpr const char* kOmnibusText = "推荐给你一套搭配";
constexpr const char* kOmnibusID = "1";
constexpr const char* kOmnibusPhoto = "pic/poster/omnibus_WORK.png";

// Presence priorities: the scripted goddess's own while she answers, and while a person signed
// in as her has her messages (the server hands none to a negative priority).
constexpr int kAnsweringPriority = 0;
constexpr int kAsidePriority = -1;
constexpr double kReconnectDelay = 2.0;

// Her message archive on the IM server: the queries, the page size of their answers.
constexpr const char* kArchiveNamespace = "urn:xmpp:mam:2";
constexpr const char* kPagingNamespace = "http://jabber.org/protocol/rsm";
constexpr const char* kStanzaIdNamespace = "urn:xmpp:sid:0";
constexpr const char* kForwardNamespace = "urn:xmpp:forward:0";
constexpr int kArchivePage = 50;

enum class Arrival { Text, Picture, Voice, RedPacket, Other };

std::string textOf(const sys::IMPacket& packet) {
    const sys::ArrayPtr bodies = packet.bodies.asArray();
    return bodies && !bodies->empty() ? (*bodies)[0]["text"].asString() : std::string();
}

// What a message says, to tell it from another under the same id.
std::string contentOf(const sys::IMPacket& packet) {
    return sys::Json::encode(packet.bodies) + "\n" + sys::Json::encode(packet.ext);
}

Arrival arrivalOf(const sys::IMPacket& packet) {
    const sys::ArrayPtr bodies = packet.bodies.asArray();
    if (!bodies || bodies->empty()) return Arrival::Other;
    switch (static_cast<sys::IMBodyType>((*bodies)[0]["type"].asInt())) {
        case sys::IMBodyType::Text:
            return packet.ext["action"].asString() == kRedPacketAction ? Arrival::RedPacket
                                                                       : Arrival::Text;
        case sys::IMBodyType::Image:
            return Arrival::Picture;
        case sys::IMBodyType::Voice:
            return Arrival::Voice;
        case sys::IMBodyType::Video:
        case sys::IMBodyType::Location:
            break;
    }
    return Arrival::Other;
}

sys::XmppElement presence(int priority) {
    sys::XmppElement element("presence");
    sys::XmppElement level("priority");
    level.text = std::to_string(priority);
    element.addChild(std::move(level));
    return element;
}

sys::XmppElement ping(const std::string& id, const std::string& domain) {
    sys::XmppElement iq("iq");
    iq.setAttribute("type", "get").setAttribute("id", id).setAttribute("to", domain);
    iq.addChild(sys::XmppElement("ping", "urn:xmpp:ping"));
    return iq;
}

// A query of her archive: the messages after `after` (all when it is empty), a page of them.
sys::XmppElement archiveQuery(const std::string& id, const std::string& after) {
    sys::XmppElement max("max");
    max.text = std::to_string(kArchivePage);
    sys::XmppElement page("set", kPagingNamespace);
    page.addChild(std::move(max));
    if (!after.empty()) {
        sys::XmppElement from("after");
        from.text = after;
        page.addChild(std::move(from));
    }
    sys::XmppElement query("query", kArchiveNamespace);
    query.setAttribute("queryid", id);
    query.addChild(std::move(page));
    sys::XmppElement iq("iq");
    iq.setAttribute("type", "set").setAttribute("id", id);
    iq.addChild(std::move(query));
    return iq;
}

// Asks where her archive ends.
sys::XmppElement archiveEndQuery(const std::string& id) {
    sys::XmppElement iq("iq");
    iq.setAttribute("type", "get").setAttribute("id", id);
    iq.addChild(sys::XmppElement("metadata", kArchiveNamespace));
    return iq;
}

// The priority an available presence announces (0 when it names none).
int priorityOf(const sys::XmppElement& presence) {
    const sys::XmppElement* element = presence.child("priority");
    int priority = 0;
    if (element)
        std::from_chars(element->text.data(), element->text.data() + element->text.size(),
                        priority);
    return priority;
}

}  // namespace

std::string DemoGoddesses::greetingOf(const std::string& nickname) {
    return "你好，我是" + nickname + "，很高兴为你搭配！说说你想要什么风格吧。";
}

std::string DemoGoddesses::pickTextOf(std::size_t count) {
    return "看看我帮你挑的" + std::to_string(count) + "件衣服";
}

std::vector<std::string> DemoGoddesses::seededGoods(const std::filesystem::path& seedFolder) {
    const auto file = seedFolder / "goods.json";
    const auto bytes = sys::readFile(file);
    const auto goods = bytes ? sys::Json::decode(*bytes) : std::nullopt;
    if (!goods || !goods->isArray()) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> ids;
    for (const sys::Value& item : *goods->asArray()) {
        if (const std::string gid = item["gid"].numberText(); !gid.empty()) ids.push_back(gid);
    }
    return ids;
}

class DemoGoddesses::Goddess final : public sys::XmppStream::Listener {
public:
    Goddess(const Settings& settings, IMAccount account, std::shared_ptr<const People> people)
        : account_(std::move(account)),
          im_(settings.im),
          serviceUrl_(settings.serviceUrl),
          goods_(settings.goods),
          people_(std::move(people)),
          memory_(settings.memory),
          systemAccount_(IMAccounts::nameFor(IMAccounts::kSystemUid)),
          stream_(this) {
        connect();
    }

    ~Goddess() override {
        if (reconnectTask_) sys::RunLoop::main().cancel(reconnectTask_);
        stream_.disconnect();
    }

    bool isOnline() const { return online_; }
    bool isAnswering() const { return answering_; }
    std::size_t unconfirmed() const {
        std::size_t count = 0;
        for (const auto& [ping, ids] : delivering_) count += ids.size();
        return count;
    }

private:
    // ---- The session.

    void connect() {
        reconnectTask_ = 0;
        stream_.connect({im_.host, im_.port,
                         account_.name + "@" + im_.domain + "/" + DemoGoddesses::kResource,
                         account_.password});
    }

    // Her first presence of every session is negative: the server hands the messages it kept
    // for her account (the notices, what came while nobody was signed in as her) only to a
    // first presence of priority 0 or more, and forgets them as it does. So they stay with the
    // server for the person who signs in as her; taken by her and left unacknowledged, a crash
    // of the server would lose them. What her partners wrote while she was away she reads from
    // her archive instead, once she answers (readArchive).
    void streamDidConnect() override {
        resendDue_ = true;
        // A person who held her account when her last session ended (a restart of the service
        // or of the server) had what came meanwhile, also once that person has gone.
        archiveDue_ =
            memory_->heldByAPerson(account_.name) ? ArchiveDue::SkipToEnd : ArchiveDue::Since;
        stream_.send(std::vector{presence(kAsidePriority)});
        announce(kAnsweringPriority);
    }

    // Tells the server her priority; the ping after it comes back once the server took it.
    void announce(int priority) {
        priority_ = priority;
        answering_ = false;
        settledPing_ = "settled-" + std::to_string(++pings_);
        stream_.send(std::vector{presence(priority), ping(settledPing_, im_.domain)});
    }

    void settled() {
        if (!online_) writeLog("IM: goddess " + account_.nickname + " is online");
        online_ = true;
        answering_ = priority_ >= 0;
        if (std::exchange(resendDue_, false)) resendKept();
        if (answering_ && archiveDue_ != ArchiveDue::None)
            readArchive(std::exchange(archiveDue_, ArchiveDue::None));
    }

    void streamDidDisconnect(sys::XmppStream::Failure failure, std::string detail) override {
        writeLog("IM: goddess " + account_.nickname +
                 (online_ ? " lost the connection: " : " could not log in: ") + detail);
        online_ = answering_ = false;
        others_.clear();
        // Not confirmed: they go again after the next login.
        delivering_.clear();
        archiveQuery_.clear();
        archived_.clear();
        waiting_.clear();
        // A refused password or another login under her resource is not tried again.
        if (failure == sys::XmppStream::Failure::Refused ||
            failure == sys::XmppStream::Failure::Conflict)
            return;
        reconnectTask_ =
            sys::RunLoop::main().postAfter(kReconnectDelay, sys::unbound([this] { connect(); }));
    }

    void streamDidReceive(sys::XmppElement stanza) override {
        const bool result = stanza.name == "iq" && stanza.attribute("type") == "result";
        const std::string id(stanza.attribute("id"));
        if (result && id == settledPing_) {
            settled();
        } else if (stanza.name == "iq" && !archiveQuery_.empty() && id == archiveQuery_) {
            archiveAnswered(stanza);
        } else if (const auto delivered = delivering_.find(id);
                   result && delivered != delivering_.end()) {
            memory_->confirm(delivered->second);
            delivering_.erase(delivered);
        } else if (stanza.name == "presence") {
            presenceArrived(stanza);
        } else if (stanza.name == "message" && stanza.child("result", kArchiveNamespace)) {
            archivedArrived(stanza);
        } else if (stanza.name == "message" && stanza.attribute("type") != "error") {
            messageArrived(stanza);
        }
    }

    std::string bareJid() const { return account_.name + "@" + im_.domain; }

    // ---- Another session of her account: a person signed in as her.

    void presenceArrived(const sys::XmppElement& stanza) {
        const std::string_view from = stanza.attribute("from");
        const std::string bare = bareJid();
        if (!from.starts_with(bare + "/")) return;
        const std::string resource(from.substr(bare.size() + 1));
        if (resource == DemoGoddesses::kResource) return;
        const bool wasAside = !others_.empty();
        const std::string_view type = stanza.attribute("type");
        if (type.empty() && priorityOf(stanza) >= 0) {
            others_.insert(resource);
        } else if (type.empty() || type == "unavailable") {
            others_.erase(resource);
        }
        if (!wasAside && !others_.empty()) {
            writeLog("IM: goddess " + account_.nickname + " steps aside for a person signed in");
            // What came from now on until she answers again is the person's: when she does, she
            // goes on from the end of her archive.
            archiveDue_ = ArchiveDue::SkipToEnd;
            memory_->setHeldByAPerson(account_.name, true);
            abandonArchive();
            announce(kAsidePriority);
        } else if (wasAside && others_.empty()) {
            writeLog("IM: goddess " + account_.nickname + " answers again");
            announce(kAnsweringPriority);
        }
    }

    // ---- Answering.

    // What she leaves unacknowledged (the notices, what came for a person signed in as her) the
    // server keeps and hands over again.
    void messageArrived(const sys::XmppElement& stanza) {
        // She answers in order: what came while she was away first.
        if (!archiveQuery_.empty()) {
            waiting_.push_back(stanza);
            return;
        }
        const auto decoded =
            sys::XmppPacketCodec::decode(stanza, im_.domain, sys::IMTransport::nowMilliseconds());
        if (!decoded.packet || !handle(*decoded.packet)) return;
        // Where she got to in her archive; while she reads it, its end says so.
        const std::string archived = archiveIdOf(stanza);
        if (!archived.empty()) memory_->setArchiveHandled(account_.name, archived);
        stream_.acknowledge(stanza.receipt);
    }

    // The id the server's archive of her messages gave a message that reached her ("" when
    // none).
    std::string archiveIdOf(const sys::XmppElement& stanza) const {
        const sys::XmppElement* id = stanza.child("stanza-id", kStanzaIdNamespace);
        return id && id->attribute("by") == bareJid() ? std::string(id->attribute("id"))
                                                      : std::string();
    }

    // Answers the message unless it is not hers to answer (meant for the person signed in as
    // her, or the service's own notices): false then. The message counts as answered together
    // with her answers kept to go again until the server has them.
    bool handle(const sys::IMPacket& packet) {
        if (!others_.empty() || packet.from == systemAccount_ || packet.from == account_.name)
            return false;
        const sys::Value partner = partnerOf(packet);
        const std::string who =
            partner["nickname"].asString().empty() ? packet.from : partner["nickname"].asString();
        // A message handed over again after a lost session, read again in her archive, or
        // resent by a client unsure it went out, is one she has answered.
        const std::string content = contentOf(packet);
        if (memory_->wasAnswered(account_.name, packet.from, packet.id, content)) {
            writeLog("IM: goddess " + account_.nickname + " had answered message " +
                     loggedValue(packet.id, 80) + " from " + who);
            return true;
        }
        composed_.clear();
        answer(packet, partner, who);
        const std::vector<sys::IMPacket> replies = std::exchange(composed_, {});
        std::vector<std::string> answers;
        for (const sys::IMPacket& reply : replies) answers.push_back(reply.encode());
        std::vector<std::int64_t> kept;
        memory_->answerOnce(account_.name, packet.from, packet.id, content, answers, &kept);
        if (!kept.empty()) deliver(std::move(kept), replies);
        return true;
    }

    // ---- Her answers reach the server.

    // Her answers go out with a ping behind them: the server answers the ping once it has
    // handled them (delivered or kept), and only then are they confirmed.
    void deliver(std::vector<std::int64_t> ids, const std::vector<sys::IMPacket>& answers) {
        std::vector<sys::XmppElement> stanzas;
        for (const sys::IMPacket& answer : answers)
            stanzas.push_back(sys::XmppPacketCodec::encode(answer, im_.domain));
        const std::string id = "delivered-" + std::to_string(++pings_);
        stanzas.push_back(ping(id, im_.domain));
        stream_.send(std::move(stanzas));
        delivering_.emplace(id, std::move(ids));
    }

    // What the server may not have got before the last session broke (or the service ended).
    void resendKept() {
        std::vector<std::int64_t> ids;
        std::vector<sys::IMPacket> answers;
        for (const GoddessMemory::KeptAnswer& kept : memory_->unconfirmed(account_.name)) {
            auto packet = sys::IMPacket::decode(kept.answer);
            if (!packet) continue;
            ids.push_back(kept.id);
            answers.push_back(std::move(*packet));
        }
        if (ids.empty()) return;
        writeLog("IM: goddess " + account_.nickname + " sends " + std::to_string(ids.size()) +
                 " answers again");
        deliver(std::move(ids), answers);
    }

    // ---- Her archive: what came while she was away.

    enum class ArchiveDue { None, Since, SkipToEnd };

    // Since: the messages after the newest she dealt with (all when she knows of none), which
    // she answers. SkipToEnd: she goes on from the archive's end.
    void readArchive(ArchiveDue due) {
        archived_.clear();
        if (due == ArchiveDue::SkipToEnd) {
            archiveQuery_ = "archive-" + std::to_string(++pings_);
            stream_.send(archiveEndQuery(archiveQuery_));
            return;
        }
        archiveFrom_ = memory_->archiveHandled(account_.name);
        askArchive();
    }

    void askArchive() {
        archiveQuery_ = "archive-" + std::to_string(++pings_);
        stream_.send(archiveQuery(archiveQuery_, archiveFrom_));
    }

    // One message of her archive as a query's answer brings it: kept until the answer is whole.
    void archivedArrived(const sys::XmppElement& stanza) {
        const sys::XmppElement* result = stanza.child("result", kArchiveNamespace);
        const sys::XmppElement* forwarded = result->child("forwarded", kForwardNamespace);
        const sys::XmppElement* message = forwarded ? forwarded->child("message") : nullptr;
        const std::string_view from = stanza.attribute("from");
        if (archiveQuery_.empty() || result->attribute("queryid") != archiveQuery_ || !message ||
            !(from.empty() || from == bareJid())) {
            stream_.acknowledge(stanza.receipt);
            return;
        }
        archived_.push_back({std::string(result->attribute("id")), *message, stanza.receipt});
    }

    void archiveAnswered(const sys::XmppElement& iq) {
        archiveQuery_.clear();
        if (iq.attribute("type") == "error") {
            const sys::XmppElement* error = iq.child("error");
            // The message she got to is gone from the archive (expired, or a new server): she
            // reads all of it, and what she answered she knows.
            if (!archiveFrom_.empty() && error && error->child("item-not-found")) {
                archiveFrom_.clear();
                askArchive();
                return;
            }
            writeLog("IM: goddess " + account_.nickname + " could not read her archive");
        } else if (const sys::XmppElement* metadata = iq.child("metadata", kArchiveNamespace)) {
            const sys::XmppElement* end = metadata->child("end");
            if (end && !end->attribute("id").empty())
                memory_->setArchiveHandled(account_.name, std::string(end->attribute("id")));
            // She goes on from here: what came before was the person's.
            memory_->setHeldByAPerson(account_.name, false);
            caughtUp({});
            return;
        } else if (const sys::XmppElement* fin = iq.child("fin", kArchiveNamespace)) {
            const sys::XmppElement* page = fin->child("set", kPagingNamespace);
            const sys::XmppElement* last = page ? page->child("last") : nullptr;
            if (fin->attribute("complete") != "true" && last && !last->text.empty()) {
                archiveFrom_ = last->text;
                askArchive();
                return;
            }
        }
        handleArchived();
    }

    // Answers what her archive held, oldest first. A man's message that a message of a person
    // signed in as her to him follows there was answered by that person. Her own answers do not
    // count: what she answered she knows, and an answer she sent again on coming back can follow
    // a text that came while she was away and is still to be answered.
    void handleArchived() {
        const std::vector<Archived> items = std::exchange(archived_, {});
        std::set<std::string> ids;
        std::vector<std::optional<sys::IMPacket>> packets;
        const std::int64_t now = sys::IMTransport::nowMilliseconds();
        for (const Archived& item : items)
            packets.push_back(sys::XmppPacketCodec::decode(item.message, im_.domain, now).packet);
        // Newest first: whom a person signed in as her wrote to after each message.
        const std::string ownSession = bareJid() + "/" + DemoGoddesses::kResource;
        std::vector<bool> answeredByAPerson(items.size(), false);
        std::set<std::string> writtenToLater;
        for (std::size_t i = items.size(); i-- > 0;) {
            const auto& packet = packets[i];
            if (!packet) continue;
            answeredByAPerson[i] = writtenToLater.contains(packet->from);
            if (packet->from == account_.name && items[i].message.attribute("from") != ownSession)
                writtenToLater.insert(packet->to);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& packet = packets[i];
            if (packet && !answeredByAPerson[i]) handle(*packet);
            if (!items[i].id.empty()) memory_->setArchiveHandled(account_.name, items[i].id);
            stream_.acknowledge(items[i].receipt);
            ids.insert(items[i].id);
        }
        caughtUp(ids);
    }

    // Then what came meanwhile, but for what the archive already brought.
    void caughtUp(const std::set<std::string>& handled) {
        for (const sys::XmppElement& stanza : std::exchange(waiting_, {})) {
            if (handled.contains(archiveIdOf(stanza))) {
                stream_.acknowledge(stanza.receipt);
            } else {
                messageArrived(stanza);
            }
        }
    }

    // A query under way is given up (its messages are acknowledged: the server keeps them in
    // the archive).
    void abandonArchive() {
        archiveQuery_.clear();
        for (const Archived& item : std::exchange(archived_, {})) stream_.acknowledge(item.receipt);
        caughtUp({});
    }

    void answer(const sys::IMPacket& packet, const sys::Value& partner, const std::string& who) {
        const Arrival arrival = arrivalOf(packet);
        // What reached her, so a test can tell a text arrived, not only that she answered.
        if (arrival == Arrival::Text)
            writeLog("IM: goddess " + account_.nickname + " got \"" + loggedValue(textOf(packet)) +
                     "\" from " + who);
        const bool first = memory_->greetOnce(account_.name, packet.from);
        if (first) say(packet.from, partner, greetingOf(account_.nickname), who, "a greeting");
        switch (arrival) {
            case Arrival::Voice:
                say(packet.from, partner, kVoiceReply, who, "a reply to a voice message");
                break;
            case Arrival::Picture:
                say(packet.from, partner, kPictureReply, who, "a reply to a picture");
                break;
            case Arrival::RedPacket:
                say(packet.from, partner, kRedPacketReply, who, "thanks for a red packet");
                break;
            case Arrival::Text:
                if (textOf(packet).find(kOmnibusWord) != std::string::npos) {
                    say(packet.from, partner, kOmnibusText, who, "an omnibus",
                        {{"action", kOmnibusAction},
                         {"jid", kOmnibusID},
                         {"photo", serviceUrl_ + "/" + kOmnibusPhoto}});
                } else if (first) {
                    // The greeting answers any other first text.
                } else if (goods_.empty()) {
                    say(packet.from, partner, kTextReply, who, "a reply");
                } else {
                    pick(packet.from, partner, who);
                }
                break;
            case Arrival::Other:
                break;
        }
    }

    // The user who wrote, as the chat's extension names its users: the sender entry of the
    // message when its user id is the account the server says sent it, else the seeded person
    // of that account, else an empty entry.
    sys::Value partnerOf(const sys::IMPacket& packet) const {
        const sys::Value& sender = packet.ext["sender"];
        const std::string uid = sender["uid"].asString();
        if (!uid.empty() && IMAccounts::nameFor(uid) == packet.from) {
            return sys::Value::dictionary({{"uid", uid},
                                           {"nickname", sender["nickname"].asString()},
                                           {"avatar", sender["avatar"].asString()}});
        }
        const auto person = people_->find(packet.from);
        return person == people_->end() ? entryOf(nullptr) : entryOf(&person->second);
    }

    // The next few seeded goods, so that picks in a row differ.
    void pick(const std::string& to, const sys::Value& partner, const std::string& who) {
        const std::size_t count = std::min(kPickSize, goods_.size());
        std::string ids;
        for (std::size_t i = 0; i < count; ++i) {
            if (!ids.empty()) ids += ",";
            ids += goods_[(nextGoods_ + i) % goods_.size()];
        }
        nextGoods_ = (nextGoods_ + count) % goods_.size();
        say(to, partner, pickTextOf(count), who, "a goods pick",
            {{"action", kGoodsPicksAction}, {"goods", std::move(ids)}});
    }

    sys::Value entryOf(const IMAccount* person) const {
        if (!person) return sys::Value::dictionary({{"uid", ""}, {"nickname", ""}, {"avatar", ""}});
        const std::string avatar =
            person->avatar.empty() ? std::string() : serviceUrl_ + "/" + person->avatar;
        return sys::Value::dictionary({{"uid", std::to_string(person->uid)},
                                       {"nickname", person->nickname},
                                       {"avatar", avatar}});
    }

    void say(const std::string& to, const sys::Value& partner, const std::string& text,
             const std::string& who, const char* what, sys::Dictionary payload = {}) {
        sys::IMPacket packet;
        packet.id = "demo-" + account_.name + "-" + runId_ + "-" + std::to_string(++sent_);
        packet.to = to;
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
        sys::Dictionary ext{{"sender", entryOf(&account_)}, {"target", partner}};
        for (auto& [key, value] : payload) ext.set(key, value);
        packet.ext = sys::Value(std::make_shared<sys::Dictionary>(std::move(ext)));
        writeLog("IM: goddess " + account_.nickname + " sends " + what + " to " + who);
        composed_.push_back(std::move(packet));
    }

    const IMAccount account_;
    const sys::XmppTransport::Settings im_;
    const std::string serviceUrl_;
    const std::vector<std::string> goods_;
    const std::shared_ptr<const People> people_;
    const std::shared_ptr<GoddessMemory> memory_;
    const std::string systemAccount_;
    // Her message ids count up from 1 in every run: the run's own random part keeps a
    // restarted service's ids from repeating an earlier run's, which the client would drop as
    // messages it already has.
    const std::string runId_ = randomHex(8);
    std::uint64_t sent_ = 0;
    std::size_t nextGoods_ = 0;
    // Her account's other sessions that take her messages (resources).
    std::set<std::string> others_;
    int priority_ = kAnsweringPriority;
    std::string settledPing_;
    std::uint64_t pings_ = 0;
    bool online_ = false;
    bool answering_ = false;
    // The answers to the message being handled, as she composes them.
    std::vector<sys::IMPacket> composed_;
    // Answers sent and not confirmed yet: the ping behind them -> their kept ids.
    std::map<std::string, std::vector<std::int64_t>> delivering_;
    // Kept answers go again once the new session has settled.
    bool resendDue_ = false;
    // What she reads of her archive once she answers.
    ArchiveDue archiveDue_ = ArchiveDue::None;
    // The query under way ("" when none), where it started, and what it brought so far.
    struct Archived {
        std::string id;
        sys::XmppElement message;
        std::uint64_t receipt = 0;
    };
    std::string archiveQuery_;
    std::string archiveFrom_;
    std::vector<Archived> archived_;
    // Messages that came while she read her archive.
    std::vector<sys::XmppElement> waiting_;
    sys::RunLoop::TaskId reconnectTask_ = 0;
    sys::XmppStream stream_;
};

DemoGoddesses::DemoGoddesses(Settings settings, const std::vector<IMAccount>& people) {
    if (!settings.memory) throw std::invalid_argument("the goddesses need a memory");
    auto byName = std::make_shared<People>();
    for (const IMAccount& person : people) byName->emplace(person.name, person);
    for (const IMAccount& person : people) {
        if (person.isGoddess())
            goddesses_.push_back(std::make_unique<Goddess>(settings, person, byName));
    }
}

DemoGoddesses::~DemoGoddesses() = default;

std::size_t DemoGoddesses::online() const {
    return std::count_if(goddesses_.begin(), goddesses_.end(),
                         [](const auto& goddess) { return goddess->isOnline(); });
}

std::size_t DemoGoddesses::unconfirmed() const {
    std::size_t count = 0;
    for (const auto& goddess : goddesses_) count += goddess->unconfirmed();
    return count;
}

std::size_t DemoGoddesses::answering() const {
    return std::count_if(goddesses_.begin(), goddesses_.end(),
                         [](const auto& goddess) { return goddess->isAnswering(); });
}

}  // namespace demoservice
