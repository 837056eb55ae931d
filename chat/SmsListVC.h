#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/kits/im/IMClient.h"
#include "summon/MensRequireDisplayView.h"
#include "ui/TNBaseViewController.h"

class MessageModel;
class UserInfo;

// The one-to-one chat with another user over the IM service. Today it holds the other user,
// the conversation and the messages this screen sent, and sends text and voice with the
// chat's extension ("sender" and "target"); its message list, input bar and panels come with
// the messaging work.
class SmsListVC : public TNBaseViewController, public MensRequireViewDelegate {
public:
    static constexpr const char* kBackgroundHex = "ECECEC";

    // The chat with the user of that id, nickname and avatar URL.
    SmsListVC(std::string uid, std::string nickName, std::string avatar);

    static constexpr double kRequireViewHeight = 30;
    // The goods message's extension marks it as the man's liked goods.
    static constexpr const char* kGoodsFavFinish = "4";

    // Title: the nickname given at creation; the conversation with the user's chat id; the
    // demand strip.
    void viewDidLoad() override;

    // Creates the demand strip once (the man of the chat: the signed-in user when he is a
    // man, else the other user), then asks it to reload and slides it down into view.
    void initializeMensRequireView();
    // A goddess asks the man for the item (NOTI_TOOLS_SENDTOOLS with the code). A man's own
    // size and wanted-clothing panels come with the wardrobe.
    void mensRequireViewSelectedItem(const std::string& code) override;

    // Sends the text (unchanged, also when empty) and appends it to the messages.
    sys::IMMessagePtr sendMessage(const std::string& text);
    // Sends AMR-NB data as a voice message named "record" whose duration is `timespan` read
    // as whole seconds (0 when it is no number), and appends it.
    sys::IMMessagePtr sendRecordData(const sys::Data& data, const std::string& timespan);
    // Sends {"message": text, "goods": ids joined by ","} as a text message whose extension
    // also carries "finish" "4" and the goods ids, and appends it.
    sys::IMMessagePtr sendGoodsFavMessage(const sys::Dictionary& goods);

    // The other user: at first only the id, nickname and avatar given at creation.
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    // The signed-in user's and the other user's entries of every message's extension.
    const sys::Dictionary& senderInfo() const { return senderInfo_; }
    const sys::Dictionary& targetInfo() const { return targetInfo_; }
    // None until the view has loaded.
    const sys::IMConversationPtr& conversation() const { return conversation_; }
    // The rows of the messages sent from this screen, in order.
    const std::vector<std::shared_ptr<MessageModel>>& messages() const { return messages_; }
    const std::shared_ptr<MensRequireDisplayView>& mensRequireView() const {
        return mensRequireView_;
    }

private:
    // The extension's user entries from the other user and the signed-in user.
    void refreshUserInfo();
    sys::Value extInfo();
    // Appends the row of a message just handed to the IM client.
    void addChatToMessage(const sys::IMMessagePtr& message);

    std::shared_ptr<UserInfo> userInfo_;
    sys::Dictionary senderInfo_;
    sys::Dictionary targetInfo_;
    bool extInfoReady_ = false;
    sys::IMConversationPtr conversation_;
    std::vector<std::shared_ptr<MessageModel>> messages_;
    std::shared_ptr<MensRequireDisplayView> mensRequireView_;
};
