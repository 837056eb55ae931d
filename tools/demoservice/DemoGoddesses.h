#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kits/im/XmppTransport.h"
#include "tools/demoservice/GoddessMemory.h"
#include "tools/demoservice/IMAccounts.h"

namespace demoservice {

// The seeded goddesses as chat partners for a person trying the app: each logs in to the IM
// service over XMPP with her account and answers the people who write to her by a script. The
// first time someone writes she greets them; then her answer fits what arrived: goods picked
// for him from the seeded goods for a text (a short answer when there are no goods), a comment
// for a picture or a voice message, thanks for a red packet. She never answers the service's
// own notice account. Replies carry the chat's extension (the two users; a pick also the goods
// action with the picked goods ids), so the app shows them as hers.
//
// A person may sign in to the app as one of these goddesses: the scripted one logs in under a
// resource of her own and steps aside while another session of her account is present (a
// negative priority, so the server hands that session every message to her address, and she
// answers nothing meanwhile). What the server keeps for her account while nobody takes it (the
// notices among it) she leaves for that person. What her partners wrote while she was away
// (the service or the IM server down) she reads from her message archive on the server when
// she is back, from the newest message she had dealt with, and answers it. She answers each
// message once and greets each person once, also across reconnects and restarts
// (`GoddessMemory`), and tells the server what she answered, so it forgets it; an answer
// counts as given once the server has it, and goes again after a lost session until then.
// Works on the main run loop, which must be running.
class DemoGoddesses {
public:
    // The resource the scripted goddesses log in under; the app uses another.
    static constexpr const char* kResource = "demo-script";
    static constexpr const char* kVoiceReply = "收到你的语音啦，我这就去帮你挑。";
    static constexpr const char* kPictureReply = "照片收到啦，这身很有型，我照着帮你搭。";
    static constexpr const char* kRedPacketReply = "谢谢你的红包！我会更用心帮你搭配的。";
    static constexpr const char* kTextReply = "好的，我记下了，稍等我帮你看看。";
    static std::string greetingOf(const std::string& nickname);
    // How many goods one pick holds, and its text.
    static constexpr std::size_t kPickSize = 3;
    static std::string pickTextOf(std::size_t count);
    // The goods ids ("gid") of goods.json in the seed folder, in file order. Throws
    // std::runtime_error when the file cannot be read.
    static std::vector<std::string> seededGoods(const std::filesystem::path& seedFolder);

    struct Settings {
        // The IM server; the file host is not used.
        sys::XmppTransport::Settings im;
        // The service's base URL: avatars in the extension are full addresses on it.
        std::string serviceUrl;
        // The goods ids the goddesses pick from.
        std::vector<std::string> goods;
        // What they answered and whom they greeted; outlives them. Required.
        std::shared_ptr<GoddessMemory> memory;
    };

    // Logs in every goddess among `people`; the men among them are whom they know by name.
    DemoGoddesses(Settings settings, const std::vector<IMAccount>& people);
    ~DemoGoddesses();
    DemoGoddesses(const DemoGoddesses&) = delete;
    DemoGoddesses& operator=(const DemoGoddesses&) = delete;

    // Goddesses logged in right now.
    std::size_t online() const;
    // Goddesses logged in whom the server hands the messages to their address: online and
    // not standing aside for a person.
    std::size_t answering() const;
    // Answers sent whose arrival the server has not confirmed yet (they go again after a
    // reconnect or a restart until it has).
    std::size_t unconfirmed() const;

private:
    class Goddess;

    std::vector<std::unique_ptr<Goddess>> goddesses_;
};

}  // namespace demoservice
