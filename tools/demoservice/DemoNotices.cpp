/*
 * Sends a fixed set of notices from the system account to a list of people, once per marker file.
 * Unless the marker exists, construction logs the account in, and a successful login queues one
 * packet per person and payload. Confirmations are counted down to zero, and the marker is written
 * only if no send failed. The completion callback is posted to the main run loop, also when the
 * marker exists or the login fails.
 */
#include "tools/demoservice/DemoNotices.h"

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMMessageBody.h"
#include "tools/demoservice/ServiceLog.h"

namespace demoservice {
namespace {

// Wraps the fields under one "data" key and returns JSON text, so the packet's extension carries a
// string, not a nested dictionary.
std::string payload(sys::Dictionary data) {
    return sys::Json::encode(sys::Value::dictionary(
        {{"data", sys::Value(std::make_shared<sys::Dictionary>(std::move(data)))}}));
}

}  // namespace

std::vector<std::string> DemoNotices::payloads(const std::string& serviceUrl) {
    return {
        payload(
            {{"info", "欢迎来到drapolix！告诉搭配师你的身高、体重和想要的风格，三分钟收到搭配。"},
             {"format_time", "欢迎"},
             {"link", ""},
             {"img", ""}}),
        payload(
            {{"info", "春装搭配节开始啦：女神搭配师为你挑选今春最合身的穿搭，每天登录即得5积分。"},
             {"format_time", "春装搭配节"},
             {"link", serviceUrl + "/show/promo/spring"},
             {"img", serviceUrl + "/pic/poster/spring_SALE.png"},
             {"share_title", "春装搭配节"},
             {"share_info", "女神搭配师帮你挑今春的穿搭"},
             {"share_img", serviceUrl + "/pic/poster/spring_SALE.png"},
             {"share_url", serviceUrl + "/show/promo/spring"}}),
    };
}

class DemoNotices::Sender final : public sys::IMTransport::Listener {
public:
    Sender(const Settings& settings, const std::vector<IMAccount>& people, IMAccount system)
        : settings_(settings),
          people_(people),
          system_(std::move(system)),
          transport_(std::make_unique<sys::XmppTransport>(settings.im)) {
        transport_->setListener(this);
        transport_->login(system_.name, system_.password, [this](std::optional<sys::Error> e) {
            if (e) {
                writeLog("IM: the system account could not log in: " + e->domain);
                over();
                return;
            }
            sendAll();
        });
    }
    // Detaches first, so the transport keeps no pointer to a listener that is being destroyed.
    ~Sender() override { transport_->setListener(nullptr); }

private:
    void transportDidReceive(std::vector<sys::IMPacket>, bool) override {}
    void transportDidLoseConnection(const sys::Error&) override {}
    void transportDidReconnect(std::optional<sys::Error>) override {}

    // Ids count up across people: with two payloads the second person gets notice-3 and notice-4.
    // The count starts from zero in each Sender, so a later run reuses the same ids.
    void sendAll() {
        const auto texts = payloads(settings_.serviceUrl);
        const sys::Value sender = sys::Value::dictionary(
            {{"uid", std::to_string(system_.uid)},
             {"nickname", system_.nickname},
             {"avatar", settings_.serviceUrl + "/pic/avatar/notice_notice.png"}});
        for (const IMAccount& person : people_) {
            // Inside this loop system is the payload text, not the account.
            for (const std::string& system : texts) {
                sys::IMPacket packet;
                packet.id = "notice-" + std::to_string(++sent_);
                packet.to = person.name;
                packet.bodies =
                    sys::Value(sys::Array{sys::IMMessageBody::textBody("【通知】").wireRecord()});
                packet.ext = sys::Value::dictionary({{"sender", sender}, {"system", system}});
                ++pending_;
                transport_->send(std::move(packet),
                                 [this](std::optional<sys::Error> e, std::int64_t) {
                                     // One failure sticks, but the remaining confirmations are
                                     // still awaited before finishing.
                                     failed_ = failed_ || e.has_value();
                                     if (--pending_ == 0) finish();
                                 });
            }
        }
    }

    // Posted rather than called, so the callback does not run inside the transport's own callback.
    void over() const {
        if (settings_.done) sys::RunLoop::main().post(sys::unbound(settings_.done));
    }

    void finish() {
        if (failed_) {
            // Without the marker the next start sends the whole set again, including notices that
            // did get through.
            writeLog("IM: some notices could not be sent; they go again at the next start");
            over();
            return;
        }
        // The constructor tests only that this file exists, not what it holds.
        sys::writeFileAtomically(
            settings_.sentMarker, sys::Data{'1'},
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        writeLog("IM: the system account sent its notices to " + std::to_string(people_.size()) +
                 " people");
        over();
    }

    const Settings settings_;
    const std::vector<IMAccount> people_;
    const IMAccount system_;
    // Declared after the settings, people and account, so it is destroyed before them.
    std::unique_ptr<sys::XmppTransport> transport_;
    std::uint64_t sent_ = 0;
    std::size_t pending_ = 0;
    bool failed_ = false;
};

DemoNotices::DemoNotices(Settings settings, const std::vector<IMAccount>& people,
                         const IMAccount& system) {
    if (std::filesystem::exists(settings.sentMarker)) {
        if (settings.done) sys::RunLoop::main().post(sys::unbound(settings.done));
        return;
    }
    sender_ = std::make_unique<Sender>(settings, people, system);
}

DemoNotices::~DemoNotices() = default;

}  // namespace demoservice
