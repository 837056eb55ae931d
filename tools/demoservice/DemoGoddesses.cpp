#include "tools/demoservice/DemoGoddesses.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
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

private:
    // ---- The session.

    void connect() {
        reconnectTask_ = 0;
        stream_.connect({im_.host, im_.port,
                         account_.name + "@" + im_.domain + "/" + DemoGoddesses::kResource,
                         account_.password});
    }

    // Her first presence is negative: the server hands the messages it kept for her account
    // (the notices) only to a first presence of priority 0 or more, so they wait for the person
    // who signs in as her. Back after a lost connection she takes them: what her partners wrote
    // while she was away waits there too, and she answers it (the notices she ignores).
    void streamDidConnect() override {
        if (!wasOnline_) stream_.send(std::vector{presence(kAsidePriority)});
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
        online_ = wasOnline_ = true;
        answering_ = priority_ >= 0;
    }

    void streamDidDisconnect(sys::XmppStream::Failure failure, std::string detail) override {
        writeLog("IM: goddess " + account_.nickname +
                 (online_ ? " lost the connection: " : " could not log in: ") + detail);
        online_ = answering_ = false;
        others_.clear();
        // A refused password or another login under her resource is not tried again.
        if (failure == sys::XmppStream::Failure::Refused ||
            failure == sys::XmppStream::Failure::Conflict)
            return;
        reconnectTask_ = sys::RunLoop::main().postAfter(kReconnectDelay, [this] { connect(); });
    }

    void streamDidReceive(sys::XmppElement stanza) override {
        if (stanza.name == "iq" && stanza.attribute("type") == "result" &&
            stanza.attribute("id") == settledPing_) {
            settled();
        } else if (stanza.name == "presence") {
            presenceArrived(stanza);
        } else if (stanza.name == "message" && stanza.attribute("type") != "error") {
            messageArrived(stanza);
        }
    }

    // ---- Another session of her account: a person signed in as her.

    void presenceArrived(const sys::XmppElement& stanza) {
        const std::string_view from = stanza.attribute("from");
        const std::string bare = account_.name + "@" + im_.domain;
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
            announce(kAsidePriority);
        } else if (wasAside && others_.empty()) {
            writeLog("IM: goddess " + account_.nickname + " answers again");
            // A fresh initial presence: the server hands over what it kept in between.
            sys::XmppElement gone("presence");
            gone.setAttribute("type", "unavailable");
            stream_.send(std::move(gone));
            announce(kAnsweringPriority);
        }
    }

    // ---- Answering.

    // What she leaves unacknowledged (the notices, what came for a person signed in as her) the
    // server keeps and hands over again.
    void messageArrived(const sys::XmppElement& stanza) {
        const auto decoded =
            sys::XmppPacketCodec::decode(stanza, im_.domain, sys::IMTransport::nowMilliseconds());
        if (!decoded.packet) return;
        const sys::IMPacket& packet = *decoded.packet;
        // Meant for the person signed in as her, or the service's own notices.
        if (!others_.empty() || packet.from == systemAccount_ || packet.from == account_.name)
            return;
        const sys::Value partner = partnerOf(packet);
        const std::string who =
            partner["nickname"].asString().empty() ? packet.from : partner["nickname"].asString();
        // A message handed over again after a lost session, or resent by a client unsure it
        // went out, is one she has answered.
        if (memory_->answerOnce(account_.name, packet.from, packet.id, contentOf(packet))) {
            answer(packet, partner, who);
        } else {
            writeLog("IM: goddess " + account_.nickname + " had answered message " +
                     loggedValue(packet.id, 80) + " from " + who);
        }
        stream_.acknowledge(stanza.receipt);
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
        stream_.send(sys::XmppPacketCodec::encode(packet, im_.domain));
        writeLog("IM: goddess " + account_.nickname + " sends " + what + " to " + who);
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
    // Whether she has been online before in this run.
    bool wasOnline_ = false;
    bool answering_ = false;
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

std::size_t DemoGoddesses::answering() const {
    return std::count_if(goddesses_.begin(), goddesses_.end(),
                         [](const auto& goddess) { return goddess->isAnswering(); });
}

}  // namespace demoservice
