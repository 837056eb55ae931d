#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/im/XmppTransport.h"
#include "tools/demoservice/IMAccounts.h"

namespace demoservice {

// The seeded goddesses as chat partners for a person trying the app: each logs in to the IM
// service over XMPP (the kit's own transport) with the account the client derives, and answers
// the men who write to her by a script: a greeting the first time a man writes, a word back on
// a voice message, and goods picked for him from the seeded goods on anything else (a short
// answer when there are no goods). Replies carry the chat's extension (the two users; a pick
// also the goods action with the picked goods ids), so the app shows them as hers. Works on the
// main run loop, which must be running.
class DemoGoddesses {
public:
    static constexpr const char* kVoiceReply = "收到你的语音啦，我这就去帮你挑。";
    static constexpr const char* kTextReply = "好的，我记下了，稍等我帮你看看。";
    static std::string greetingOf(const std::string& nickname);
    // How many goods one pick holds, and its text.
    static constexpr std::size_t kPickSize = 3;
    static std::string pickTextOf(std::size_t count);
    // The goods ids ("gid") of goods.json in the seed folder, in file order. Throws
    // std::runtime_error when the file cannot be read.
    static std::vector<std::string> seededGoods(const std::filesystem::path& seedFolder);

    struct Settings {
        sys::XmppTransport::Settings im;
        // The service's base URL: avatars in the extension are full addresses on it.
        std::string serviceUrl;
        // The goods ids the goddesses pick from.
        std::vector<std::string> goods;
    };

    // Logs in every goddess among `people`; the men among them are whom they know by name.
    DemoGoddesses(Settings settings, const std::vector<IMAccount>& people);
    ~DemoGoddesses();
    DemoGoddesses(const DemoGoddesses&) = delete;
    DemoGoddesses& operator=(const DemoGoddesses&) = delete;

    // Goddesses logged in right now.
    std::size_t online() const;

private:
    class Goddess;

    std::vector<std::unique_ptr<Goddess>> goddesses_;
};

}  // namespace demoservice
