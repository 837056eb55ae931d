// The chat screen's payload messages: a goddess's goods picks and omnibus recommendations, the
// tool requests and a man's answers, and red packets.
#include <algorithm>

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/AwardSendReporter.h"
#include "chat/ChatActionCode.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatToolCode.h"
#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/SmsListVC.h"
#include "feeds/OmnibusModel.h"
#include "goods/catalogue/GoodsItem.h"
#include "homes/ChatToolsOfGoddessView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "rewards/AwardMoneyVC.h"
#include "rewards/AwardPayVC.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "rewards/OpenAwardView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/RootNavigation.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/PrivateClothingView.h"
#include "wardrobe/PrivateSizeView.h"

namespace {

// These two keys are shared by the code that posts tool notifications and the handlers that read
// them. The tests post the literal names, so a key changed on one side leaves the other reading
// empty strings.
constexpr const char* kToolKey = "tool";
constexpr const char* kPartnerKey = "uid";

// A missing entry comes back as an empty string, which the callers count on: concernsThisChat
// takes an empty "uid" as naming nobody, and the answer texts simply leave a gap.
std::string entry(const sys::Value& info, const char* key) {
    return GlobalConfig::convertToString(info[key]);
}

// "4" is left out because as an action it marks a message of picked goods, which needs a list of
// gids that a bare request does not have.
bool isRequestCode(const std::string& tool) {
    return tool == "1" || tool == "2" || tool == "3" || tool == "5";
}

}  // namespace

// Each open chat registers for the same three names, so a post reaches every chat on the stack.
// That is why the handlers start by asking concernsThisChat.
void SmsListVC::addPayloadObservers() {
    auto& center = sys::NotificationCenter::defaultCenter();
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    const auto observe = [&](const char* name,
                             void (SmsListVC::*handler)(const sys::Notification&)) {
        // The block holds the chat weakly, so registering does not keep a closed chat alive. The
        // handler is captured by value because it is a parameter of observe and is gone once that
        // call returns.
        center.addObserver(weakSelf, name, [weakSelf, handler](const sys::Notification& note) {
            if (auto self = weakSelf.lock()) ((*self).*handler)(note);
        });
    };
    observe(NOTI_TOOLS_SENDTOOLS, &SmsListVC::sendAciton);
    observe(NOTI_TOOLS_WRITE_FINISH, &SmsListVC::completionPrivateTools);
    observe(NOTI_TOOS_RECEIVE_SUCCESS, &SmsListVC::goddessReceiveToolsFinish);
}

// Decides which of several open chats takes a notification. With chats for "3" and "2" on the
// stack, "2" on top, a note with uid "3" goes to the lower chat, and one without a uid goes to the
// chat for "2".
bool SmsListVC::concernsThisChat(const sys::Notification& note) const {
    const std::string partner = entry(note.userInfo, kPartnerKey);
    if (!partner.empty()) return partner == userInfo_->userID();
    // Without a "uid" only the chat nearest the top of the stack takes it (the screen that
    // posted it is over that chat), so no other chat answers.
    const auto navigator = navigationController();
    // A chat outside any navigation stack has no position to compare, so it leaves an unaddressed
    // note alone.
    if (!navigator) return false;
    const auto stack = navigator->viewControllers();
    // Walks down from the top. The first chat met settles the answer, whether or not it is this
    // one, so the search must not go on past it.
    for (auto screen = stack.rbegin(); screen != stack.rend(); ++screen) {
        if (dynamic_cast<const SmsListVC*>(screen->get())) return screen->get() == this;
    }
    return false;
}

// The panel is hidden before the pop. A panel still marked as shown would come back over the
// window when the chat reappears.
void SmsListVC::backToChatFromPicking() {
    if (goddessToolsView_) goddessToolsView_->viewShow(false, false);
    backToChat();
}

void SmsListVC::backToChat() {
    if (const auto navigator = navigationController()) {
        navigator->popToViewController(sys::sharedFrom(this), true);
    }
}

// ---- Goods and omnibus.

void SmsListVC::GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    // An empty cart sends no message, yet she is still taken back to the chat below.
    if (!goods.empty()) {
        const std::string text = "看看我帮你挑的" + std::to_string(goods.size()) + "件衣服";
        // The gids travel as one comma-separated text, such as "11,12,13,14,15", while the count
        // appears in the visible text, here "看看我帮你挑的5件衣服".
        addChatToMessage(model_->sendActionMessage(
            text,
            sys::Value::dictionary({{MessageExt::kAction, toString(ChatActionCode::GoodsPicks)},
                                    {MessageExt::kGoods, GoodsItem::gidListOfGoodsArray(goods)}})));
    }
    backToChatFromPicking();
}

void SmsListVC::GoodsShoppingCartSubmitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) {
    // As with an empty cart, a null omnibus skips the message but not the return to the chat.
    if (omnibus) {
        addChatToMessage(model_->sendActionMessage(
            "推荐给你一套搭配",
            sys::Value::dictionary({{MessageExt::kAction, toString(ChatActionCode::Omnibus)},
                                    {MessageExt::kJid, omnibus->jid()},
                                    {MessageExt::kPhoto, omnibus->photo()}})));
    }
    backToChatFromPicking();
}

// ---- Tool requests and answers.

void SmsListVC::sendAciton(const sys::Notification& note) {
    if (!concernsThisChat(note)) return;
    const std::string tool = entry(note.userInfo, kToolKey);
    sys::Value extra;
    // An unknown code still goes out, but as plain text with no action: a post with tool "9"
    // arrives without one, so the receiver has no form to open from it.
    if (isRequestCode(tool)) extra = sys::Value::dictionary({{MessageExt::kAction, tool}});
    addChatToMessage(model_->sendActionMessage("发来一个操作", extra));
}

void SmsListVC::completionPrivateTools(const sys::Notification& note) {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    // Answers come from a man's account, gender 1. The check stands here because a goddess's chats
    // observe the same notification.
    if (!user || user->gender() != 1 || !concernsThisChat(note)) return;
    const sys::Value& info = note.userInfo;
    const std::string tool = entry(info, kToolKey);
    // The code picks the wording. A code that matches no branch sends nothing, unlike in
    // sendAciton, where an unknown one still goes out.
    if (tool == toString(ChatToolCode::BodySize)) {
        sendUserPhysicalMessage(info);
    } else if (tool == toString(ChatToolCode::Photos)) {
        sendPhotoInfoMessage(info);
    } else if (tool == toString(ChatToolCode::WantedClothing)) {
        sendUserRequireMessage(info);
    } else if (tool == toString(ChatToolCode::LikedGoods)) {
        sendGoodsFavMessage(info.isDictionary() ? *info.asDictionary() : sys::Dictionary());
    } else if (tool == toString(ChatToolCode::Style)) {
        sendUserStyleMessge(info);
    }
}

namespace {

// Common end of the answers built below. The code goes under kFinish, where a request carries it
// under kAction, so the other phone can tell an answer from a request. A row is added to the chat
// only when a message was made.
sys::IMMessagePtr sendAnswer(SmsListVC& chat, const std::string& text, ChatToolCode code) {
    auto message = chat.model()->sendTextMessage(
        text, sys::Value::dictionary({{MessageExt::kFinish, toString(code)}}));
    if (message) chat.addChatToMessage(message);
    return message;
}

}  // namespace

// Values are put in as they come, without a check. Age 1990, height 175 and weight 70 give
// "我是1990年的 身高175cm 体重70kg。"; it is the birth year that the "age" entry carries.
sys::IMMessagePtr SmsListVC::sendUserPhysicalMessage(const sys::Value& info) {
    const std::string age = entry(info, "age");
    const std::string weight = entry(info, "weight");
    const std::string height = entry(info, "height");
    return sendAnswer(*this, "我是" + age + "年的 身高" + height + "cm 体重" + weight + "kg。",
                      ChatToolCode::BodySize);
}

sys::IMMessagePtr SmsListVC::sendPhotoInfoMessage(const sys::Value& info) {
    const std::string count = entry(info, "count");
    // The count is named only when it reads as a positive number: "3" gives "我上传了3张个人照片：）", while
    // "0" or a text such as "几张" gives the sentence without a number.
    const std::string text = sys::TextNumbers::integerValue(count) > 0
                                 ? "我上传了" + count + "张个人照片：）"
                                 : std::string("我上传了个人照片：）");
    return sendAnswer(*this, text, ChatToolCode::Photos);
}

sys::IMMessagePtr SmsListVC::sendUserRequireMessage(const sys::Value& info) {
    return sendAnswer(*this, "我想买 " + entry(info, "name") + " 帮我推荐推荐：）",
                      ChatToolCode::WantedClothing);
}

sys::IMMessagePtr SmsListVC::sendUserStyleMessge(const sys::Value& info) {
    return sendAnswer(*this, "我喜欢" + entry(info, "name") + "的风格：）", ChatToolCode::Style);
}

// Runs on the goddess's side when a man's answer has arrived, and lights the red dot in the
// navigation bar of his chat, leaving other chats dark.
void SmsListVC::goddessReceiveToolsFinish(const sys::Notification& note) {
    if (concernsThisChat(note)) refreshRightNavigationBar(true);
}

// Builds the block a form calls when it closes. It holds two strings and not the chat, and hands
// its result over by posting the notification that completionPrivateTools observes.
PrivateToolCompletion SmsListVC::toolFormCompletion(const std::string& code,
                                                    const std::string& partnerUid) {
    return [code, partnerUid](bool cancelled, const sys::Value& result) {
        if (cancelled) return;
        sys::Value info = sys::Value::dictionary({{kToolKey, code}});
        if (GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(result)) {
            // The form's entries are laid over the dictionary that already holds the code, so a
            // "tool" entry in the result would replace it.
            for (const auto& [key, value] : *result.asDictionary())
                info.asDictionary()->set(key, value);
        }
        // Set after the copying, so a "uid" among the form's own entries cannot send the answer to
        // another chat.
        info.asDictionary()->set(kPartnerKey, partnerUid);
        sys::NotificationCenter::defaultCenter().post(NOTI_TOOLS_WRITE_FINISH, nullptr, info);
    };
}

// One entry point for both roles: a goddess asks her partner for the item, a man fills in the
// matching form. Any other gender value does nothing.
void SmsListVC::mensRequireViewSelectedItem(const std::string& item) {
    const std::int64_t gender = UserCenter::currentUserGender();
    if (gender == 0) {
        // The request goes through the notification and comes back to sendAciton, which adds the
        // action. The uid keeps other open chats from sending it as well.
        sys::NotificationCenter::defaultCenter().post(
            NOTI_TOOLS_SENDTOOLS, nullptr,
            sys::Value::dictionary({{kToolKey, item}, {kPartnerKey, userInfo_->userID()}}));
        return;
    }
    if (gender != 1) return;
    // Input focus is given up before the form is laid over the whole window.
    toolBarResignFocus();
    const auto window = appKeyWindow();
    if (!window) return;
    const std::string uid = UserCenter::currentUserID();
    std::shared_ptr<PrivateBaseView> form;
    // Only "1" and "2" have a form here. Any other item leaves form null, and the method ends
    // without touching the window.
    if (item == "1") {
        // Two different ids are involved: the form works on the man's own data under uid, while
        // the completion carries the partner's id so that the answer finds her chat.
        form = sys::View::make<PrivateSizeView>(window->bounds(), uid,
                                                toolFormCompletion(item, userInfo_->userID()));
    } else if (item == "2") {
        form = sys::View::make<PrivateClothingView>(window->bounds(), uid,
                                                    toolFormCompletion(item, userInfo_->userID()));
    }
    if (!form) return;
    window->addSubview(form);
    form->viewShow(true, true);
}

// ---- Red packets.

namespace {

// Used for the message sent at once and for the one kept for later, so both reach her with the
// same entries.
sys::Value awardExtra(const std::string& orderID, const std::string& payMessage) {
    return sys::Value::dictionary({{MessageExt::kAction, toString(ChatActionCode::RedPacket)},
                                   {MessageExt::kOrderId, orderID},
                                   {MessageExt::kMsg, payMessage}});
}

// The paid red packet's message, sent through the chat's model: kept by the reporter from the
// payment on, so that it reaches her even when the app stops before its send is confirmed.
sys::IMMessagePtr sendPaidAward(SmsListModel& model, const std::string& payer,
                                const std::string& orderID, const std::string& payMessage) {
    auto& reporter = AwardSendReporter::sharedInstance();
    // The order is recorded before the send is tried. If the message then fails, or the IM account
    // is logged off, the paid order is still known and can go out after the next login.
    reporter.paid(payer, orderID);
    reporter.startObserving();
    auto message = model.sendTextMessage("【红包】", awardExtra(orderID, payMessage));
    // Ties the message to its order, so that a later try sends this same message, with its id, and
    // not a second red packet.
    if (message) reporter.attachMessage(payer, orderID, *message);
    return message;
}

// The paid red packet of a session that has ended: its message is made for the man who paid
// and kept with his order, unsent (and, when the service has not confirmed the order yet,
// unconfirmed).
void keepPaidAward(const SmsListModel& model, const std::string& payer, const std::string& orderID,
                   const std::string& payMessage, bool confirmed) {
    // The order id is what a kept red packet is filed under, so without one there is nothing to
    // keep, and a log line is all that remains.
    if (orderID.empty()) {
        sys::Log::write("red packet paid without an order id after its session ended: not kept");
        return;
    }
    // Recipient and ext are worked out now from the chat's model, because by the time the message
    // goes out the chat may be long gone.
    AwardSendReporter::sharedInstance().keepUnsent(payer, orderID, model.chatter(), "【红包】",
                                                   model.extWith(awardExtra(orderID, payMessage)),
                                                   confirmed);
}

// Used by awardPaid to see whether everything above the chat belongs to the red-packet flow. A
// null screen fails both casts and counts as foreign.
bool isRedPacketScreen(const std::shared_ptr<sys::ViewController>& screen) {
    return dynamic_cast<const AwardMoneyVC*>(screen.get()) ||
           dynamic_cast<const AwardPayVC*>(screen.get());
}

}  // namespace

void SmsListVC::didClickSendAwardAction() {
    // The flag speaks for the partner's app, not the man's. The alert puts her nickname before the
    // fixed suffix.
    if (!isEnableSendAward_) {
        GlobalConfig::alert(userInfo_->nickName() + kAwardUnsupportedSuffix);
        return;
    }
    auto award = sys::ViewController::make<AwardMoneyVC>();
    award->setGoddessID(userInfo_->userID());
    // A paid red packet is sent to her even when the man left the chat before the payment
    // ended: the block holds what the send needs, the chat only for showing it. Paid for a
    // session that has ended since, it is kept for the man who paid and goes out with his next
    // IM login, never through the login of whoever is signed in now.
    award->setSuccessBlock([scope = ReplyScope(this), model = model_, conversation = conversation_](
                               const std::string& orderID, const std::string&,
                               const std::string& payMessage, bool confirmed) {
        // The session is asked about first: even with the chat still open, a payment from an ended
        // session must not be sent through the present login. The confirmed flag matters in this
        // branch alone.
        if (!scope.sessionStands()) {
            return keepPaidAward(*model, scope.session().userID(), orderID, payMessage, confirmed);
        }
        if (const auto self = scope.owner()) return self->awardPaid(orderID, payMessage);
        // The chat is gone but the session stands. The message goes out from the captured model
        // with no row added and no alert, and an empty order id ends here quietly.
        if (!orderID.empty() && conversation) {
            sendPaidAward(*model, scope.session().userID(), orderID, payMessage);
        }
    });
    // Kept for the man who pays before a payment kit takes his money, unconfirmed: the app may
    // stop before the kit answers, and the order is then confirmed and sent at its next start.
    award->setKeepBlock([scope = ReplyScope(this), model = model_](const std::string& orderID,
                                                                   const std::string& payMessage) {
        // The payer comes from the captured scope and not from the current session, so the order
        // is filed under the man who opened these screens.
        keepPaidAward(*model, scope.session().userID(), orderID, payMessage, false);
    });
    if (const auto navigator = navigationController()) navigator->pushViewController(award, true);
}

void SmsListVC::awardPaid(const std::string& orderID, const std::string& payMessage) {
    if (orderID.empty()) {
        // Paid, but the service named no order: nothing can be sent for it.
        GlobalConfig::showAlertViewWithMessage(kAwardFailed, 0);
    } else {
        sendAwardMessge(
            sys::Dictionary{{MessageExt::kOrderId, orderID}, {MessageExt::kMsg, payMessage}});
    }
    // Back to the chat only from the red packet's own screens: a payment that ends after the
    // man went elsewhere leaves him where he is.
    const auto navigator = navigationController();
    if (!navigator) return;
    const auto stack = navigator->viewControllers();
    const auto chat = std::find(stack.begin(), stack.end(), shared_from_this());
    // With [root, chat, amount, payment] or [root, chat, amount] on the stack this goes back; one
    // other screen above the chat is enough to stay. The end check must come first, because chat +
    // 1 is invalid when the chat was not found.
    if (chat != stack.end() && std::all_of(chat + 1, stack.end(), isRedPacketScreen)) backToChat();
}

sys::IMMessagePtr SmsListVC::sendAwardMessge(const sys::Dictionary& award) {
    const sys::Value info(award);
    // The payer is the user of the current session. The success block calls awardPaid only while
    // its own session stands, so on that path he is the man who paid.
    auto message = sendPaidAward(*model_, Session::current().userID(),
                                 entry(info, MessageExt::kOrderId), entry(info, MessageExt::kMsg));
    if (message) addChatToMessage(message);
    return message;
}

void SmsListVC::onClickAwardCell(const std::shared_ptr<MessageModel>& item) {
    if (!item || !item->message) return;
    // A message without an order id yields an empty string, which the next method turns away.
    requestForAwardStatusWithOrderID(
        MessageExt::stringForKey(MessageExt::trustedExt(*item->message), MessageExt::kOrderId));
}

void SmsListVC::requestForAwardStatusWithOrderID(const std::string& orderID) {
    // Returns before the loading sign is started, since no reply would come to end it.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(sys::Value(orderID))) return;
    startloading();
    // Both reply blocks reach the chat through this scope and do nothing once it no longer yields
    // one.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAwardStatusPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{MessageExt::kOrderId, orderID}}), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            const auto model = AwardResultModel::modelWithData(
                TNDataWrapper::dataWrapperWithObject(reply["data"]));
            const auto window = appKeyWindow();
            // The card that opens a red packet is for a goddess and a result of 1. A man, another
            // result or a missing window leads to the detail screen.
            if (UserCenter::currentUserGender() == 0 && model->result == 1 && window) {
                auto card = sys::View::make<OpenAwardView>(model);
                card->setFrame(window->bounds());
                window->addSubview(card);
                card->viewShow(true, true);
                // Without this return the detail screen would be pushed beneath the card.
                return;
            }
            auto detail = sys::ViewController::make<AwardResultVC>();
            detail->setModel(model);
            if (const auto navigator = self->navigationController()) {
                navigator->pushViewController(detail, true);
            }
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}
