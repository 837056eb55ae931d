#include "tools/demoservice/DemoGoddesses.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/IMMessageBody.h"
#include "tools/demoservice/ServiceLog.h"

namespace demoservice {
namespace {

using People = std::map<std::string, IMAccount>;  // by account name

// The value of "action" that marks a goddess's goods picks in a chat message's extension.
constexpr const char* kGoodsPicksAction = "4";

bool hasVoice(const sys::Value& bodies) {
    const sys::ArrayPtr records = bodies.asArray();
    if (!records) return false;
    for (const sys::Value& record : *records) {
        if (record["type"].asInt() == static_cast<std::int64_t>(sys::IMBodyType::Voice))
            return true;
    }
    return false;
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

class DemoGoddesses::Goddess final : public sys::IMTransport::Listener {
public:
    Goddess(const Settings& settings, IMAccount account, std::shared_ptr<const People> people)
        : account_(std::move(account)),
          serviceUrl_(settings.serviceUrl),
          goods_(settings.goods),
          people_(std::move(people)),
          transport_(std::make_unique<sys::XmppTransport>(settings.im)) {
        transport_->setListener(this);
        transport_->login(account_.name, account_.password, [this](std::optional<sys::Error> e) {
            writeLog("IM: goddess " + account_.nickname +
                     (e ? " could not log in: " + e->domain : std::string(" is online")));
        });
    }

    ~Goddess() override { transport_->setListener(nullptr); }

    bool isOnline() const { return transport_->isConnected(); }

private:
    void transportDidReceive(std::vector<sys::IMPacket> packets, bool) override {
        for (const sys::IMPacket& packet : packets) answer(packet);
    }
    void transportDidLoseConnection(const sys::Error& error) override {
        writeLog("IM: goddess " + account_.nickname + " lost the connection: " + error.domain);
    }
    void transportDidReconnect(std::optional<sys::Error> error) override {
        writeLog("IM: goddess " + account_.nickname +
                 (error ? " could not reconnect: " + error->domain : std::string(" is back")));
    }

    void answer(const sys::IMPacket& packet) {
        const auto man = people_->find(packet.from);
        const std::string who = man == people_->end() ? packet.from : man->second.nickname;
        const bool first = greeted_.insert(packet.from).second;
        if (first) say(packet.from, greetingOf(account_.nickname), who, "a greeting");
        if (hasVoice(packet.bodies)) {
            say(packet.from, kVoiceReply, who, "a reply to a voice message");
        } else if (!first && !goods_.empty()) {
            pick(packet.from, who);
        } else if (!first) {
            say(packet.from, kTextReply, who, "a reply");
        }
    }

    // The next few seeded goods, so that picks in a row differ.
    void pick(const std::string& to, const std::string& who) {
        const std::size_t count = std::min(kPickSize, goods_.size());
        std::string ids;
        for (std::size_t i = 0; i < count; ++i) {
            if (!ids.empty()) ids += ",";
            ids += goods_[(nextGoods_ + i) % goods_.size()];
        }
        nextGoods_ = (nextGoods_ + count) % goods_.size();
        say(to, pickTextOf(count), who, "a goods pick",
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

    void say(const std::string& to, const std::string& text, const std::string& who,
             const char* what, sys::Dictionary payload = {}) {
        const auto man = people_->find(to);
        sys::IMPacket packet;
        packet.id = "demo-" + account_.name + "-" + std::to_string(++sent_);
        packet.to = to;
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
        sys::Dictionary ext{{"sender", entryOf(&account_)},
                            {"target", entryOf(man == people_->end() ? nullptr : &man->second)}};
        for (auto& [key, value] : payload) ext.set(key, value);
        packet.ext = sys::Value(std::make_shared<sys::Dictionary>(std::move(ext)));
        transport_->send(
            std::move(packet), [this, who, what](std::optional<sys::Error> e, std::int64_t) {
                writeLog("IM: goddess " + account_.nickname + (e ? " could not send " : " sent ") +
                         what + " to " + who + (e ? ": " + e->domain : std::string()));
            });
    }

    const IMAccount account_;
    const std::string serviceUrl_;
    const std::vector<std::string> goods_;
    const std::shared_ptr<const People> people_;
    // The men who have had their greeting.
    std::set<std::string> greeted_;
    std::uint64_t sent_ = 0;
    std::size_t nextGoods_ = 0;
    std::unique_ptr<sys::XmppTransport> transport_;
};

DemoGoddesses::DemoGoddesses(Settings settings, const std::vector<IMAccount>& people) {
    auto byName = std::make_shared<People>();
    for (const IMAccount& person : people) byName->emplace(person.name, person);
    for (const IMAccount& person : people) {
        if (person.isGoddess())
            goddesses_.push_back(std::make_unique<Goddess>(settings, person, byName));
    }
}

DemoGoddesses::~DemoGoddesses() = default;

std::size_t DemoGoddesses::online() const {
    std::size_t count = 0;
    for (const auto& goddess : goddesses_) count += goddess->isOnline() ? 1 : 0;
    return count;
}

}  // namespace demoservice
