#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/Session.h"
#include "chat/DXMessageToolBarDelegate.h"
#include "chat/FastReplyViewDelegate.h"
#include "chat/SmsAudioPlayback.h"
#include "chat/SmsAwardCellDelegate.h"
#include "chat/SmsListModel.h"
#include "chat/SmsResendDelegate.h"
#include "goods/detail/GoodsShoppingCartDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/PullDownRefreshControl.h"
#include "platform/uikit/TableView.h"
#include "summon/MensRequireDisplayView.h"
#include "ui/TNBaseViewController.h"
#include "wardrobe/PrivateBaseView.h"

namespace sys {
class DispatchQueue;
struct Notification;
class ImageView;
class TableView;
}  // namespace sys

class ChatToolsOfGoddessView;
class DXMessageToolBar;
class FastReplyView;
class GoodsItem;
class OmnibusModel;
class GoddessInfoDisplayView;
class MessageModel;
class MessageReadManager;
class UserInfo;

// The one-to-one chat with another user over the IM service: the message list with its
// history pages, read marks and rows, the input bar with emoji, voice and photos, and the
// navigation bar's profile (man) or tools (goddess) button.
//
// The list changes on the main run loop only. History pages are built on the chat's own serial
// queue from the store and installed on the main run loop; every append also hops through that
// queue, so appends, pages and refreshes keep the order in which they were asked for.
class SmsListVC : public TNBaseViewController,
                  public sys::IMChatDelegate,
                  public sys::TableViewDataSource,
                  public sys::TableViewDelegate,
                  public sys::PullDownRefreshControlDelegate,
                  public sys::ImagePickerDelegate,
                  public DXMessageToolBarDelegate,
                  public SmsAudioPlayback,
                  public sys::AudioDeviceServiceDelegate,
                  public sys::GestureRecognizerDelegate,
                  public GoodsShoppingCartDelegate,
                  public MensRequireViewDelegate,
                  public FastReplyViewDelegate,
                  public SmsAwardCellDelegate,
                  public SmsResendDelegate {
public:
    static constexpr const char* kBackgroundHex = "ECECEC";
    static constexpr const char* kRedDotImage = "circle_red";
    static constexpr std::int64_t kRedDotTag = 101;
    static constexpr double kHeaderSpacerHeight = 30;
    static constexpr double kScrollDelaySeconds = 0.5;
    static constexpr const char* kEmptyTextToast = "请输入聊天内容";
    static constexpr const char* kVoiceDownloadingHint = "正在下载语音，稍后点击";
    // A clip whose download was asked again and failed (the app's words for a failed load).
    static constexpr const char* kVoiceDownloadFailedHint = "加载失败，请检查网络";
    static constexpr const char* kTooShortHint = "录音时间过短";
    static constexpr const char* kPhotoDeniedMessage = "请至设置-隐私，开启drapolix访问照片权限";
    static constexpr double kRequireViewHeight = 30;

    // The chat with the user of that id, nickname and avatar URL.
    SmsListVC(std::string uid, std::string nickName, std::string avatar);
    ~SmsListVC() override;

    // The user-defaults key of the pair's first reply: the other user's id, then the signed-in
    // user's.
    static std::string pairKey(const std::string& targetID, const std::string& senderID);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // A chat taken off its stack takes its fast-reply picker off the window.
    void didMoveToParentViewController(sys::ViewController* parent) override;
    void onRightSwipe() override {}

    // ---- Opening and the navigation bar.
    void back();
    void onProfileButtonClicked();
    void showGoddessToolsView();
    void refreshRightNavigationBar(bool show);
    void refreshUserInfo();
    void requestChatRecord();
    void toolBarResignFocus();
    void appEnterBackground();
    // Creates the demand strip once (the man of the chat: the signed-in user when he is a
    // man, else the other user), then asks it to reload and slides it down into view.
    void initializeMensRequireView();

    // ---- The list.
    void loadMessagesFromEnd(bool clear);
    void addChatToMessage(const sys::IMMessagePtr& message);
    void addChatToMessages(const std::vector<sys::IMMessagePtr>& messages);
    void scrollViewToBottom(bool animated);
    void reloadTableViewDataWithMessage(const sys::IMMessagePtr& message);
    bool shouldMarkMessageAsRead() const;
    void markMessagesAsRead(const std::vector<sys::IMMessagePtr>& messages);
    void showStatusBarView(const sys::IMMessagePtr& message);
    // The row class of an item (empty for a message that gets no row).
    static std::string cellClassNameWithMessage(const MessageModel& item);
    // The row height of the item in a table `width` points wide, from its class (a prototype
    // laying the row out, or a constant), measured once per item: every reload asks for every
    // row's height, and a long history would be laid out again each time.
    static double rowHeight(const std::shared_ptr<MessageModel>& item, std::int64_t width);
    void setupHeaderImageUrl(MessageModel& item) const;
    void setGoddessID(MessageModel& item) const;

    // ---- Sending. The senders other screens call load the chat's view first.
    // Sends the text (unchanged, also when empty) and appends it.
    sys::IMMessagePtr sendMessage(const std::string& text);
    // Sends AMR-NB data as a voice message named "record" whose duration is `timespan` read
    // as whole seconds (0 when it is no number), and appends it.
    sys::IMMessagePtr sendRecordData(const sys::Data& data, const std::string& timespan);
    // Sends {"message": text, "goods": ids joined by ","} as a text message whose extension
    // also carries "finish" "4" and the goods ids, and appends it.
    sys::IMMessagePtr sendGoodsFavMessage(const sys::Dictionary& goods);
    void onClickPhoto();
    // A goddess's fast reply: a non-empty text is sent, the keyboard closes and the panel hides
    // at once.
    void fastReplyViewSendMessage(const std::string& text) override;

    // ---- Voice playback (rows forward their taps here).
    void onClickSmsAudio(const std::shared_ptr<MessageModel>& item) override;
    // The profile named by the top-level "uid" of the message's extension (the chat's own
    // extension keeps its ids inside "sender" and "target", so normally none): a goddess's page
    // for a man, a man's for a goddess, on the root navigation stack.
    void onClickSmsAvatar(const std::shared_ptr<MessageModel>& item);
    void stopAudioPlaying();
    // The session ended (a logout, another sign-in): a clip this chat plays stops at once and
    // its row no longer shows it playing.
    void stopClipOfEndedSession();
    void proximitySensorChanged(bool isCloseToUser) override;
    void didInterruptionRecordAudio() override;
    // The name a recording is made under: the time in whole seconds, then a random number
    // below 100000.
    static std::string recordFileName();
    const std::shared_ptr<MessageReadManager>& messageReadManager();

    // ---- The input bar.
    void didChangeFrameToHeight(double toHeight) override;
    bool implementsDidSendText() const override { return true; }
    void didSendText(const std::string& text) override;
    void didStartRecordingVoiceAction(DXRecordView& recordView) override;
    void didFinishRecoingVoiceAction(DXRecordView& recordView) override;
    void didCancelRecordingVoiceAction(DXRecordView& recordView) override;
    void didDragOutsideAction(DXRecordView& recordView) override;
    void didDragInsideAction(DXRecordView& recordView) override;
    void didClickPhotoAction() override { onClickPhoto(); }
    // The fast-reply panel, made once on the key window, slides up.
    void didClickFastReplyAction() override;

    // ---- Goods, omnibus, tool requests and answers, red packets (SmsListVCPayloads.cpp).
    // Tool notifications name the other user of the chat they belong to in "uid"; a chat acts
    // only on its own.
    static constexpr const char* kAwardUnsupportedSuffix =
        "的版本暂不支持红包功能，赶快告诉她安装新版本吧";
    static constexpr const char* kAwardFailed = "红包发送失败";
    static constexpr const char* kAwardStatusPath = "/callback/pay/get_order";
    // A goddess's picks: "看看我帮你挑的N件衣服" with {"action": "4", "goods": the gids}.
    void GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) override;
    bool implementsSubmitOmnibus() const override { return true; }
    void GoodsShoppingCartSubmitOmnibus(const std::shared_ptr<OmnibusModel>& omnibus) override;
    // "NOTI_TOOLS_SENDTOOLS": the request "发来一个操作" with {"action": the tool}.
    void sendAciton(const sys::Notification& note);
    // "NOTI_TOOLS_WRITE_FINISH": a man's answer, by its tool code.
    void completionPrivateTools(const sys::Notification& note);
    sys::IMMessagePtr sendUserPhysicalMessage(const sys::Value& info);
    sys::IMMessagePtr sendPhotoInfoMessage(const sys::Value& info);
    sys::IMMessagePtr sendUserRequireMessage(const sys::Value& info);
    sys::IMMessagePtr sendUserStyleMessge(const sys::Value& info);
    // "NOTI_TOOS_RECEIVE_SUCCESS": the red dot, for an answer of this chat's user.
    void goddessReceiveToolsFinish(const sys::Notification& note);
    // The demand strip's item ("1" size, "2" wanted clothing): a goddess asks the man of the
    // chat for it; a man opens his own form, whose save answers into this chat.
    void mensRequireViewSelectedItem(const std::string& item) override;
    // The completion of a tool form opened for the chat with `partnerUid`: a save posts
    // "NOTI_TOOLS_WRITE_FINISH" with {"tool": code, the saved entries, "uid": partnerUid}.
    static PrivateToolCompletion toolFormCompletion(const std::string& code,
                                                    const std::string& partnerUid);
    void didClickSendAwardAction() override;
    // The paid red packet's callback: its message, or "红包发送失败" for an empty order id;
    // then back to the chat when only the red packet's screens stand above it. A payment that
    // ends after the chat is gone still sends the message, through the chat's model.
    void awardPaid(const std::string& orderID, const std::string& payMessage);
    // "【红包】" with {"action": "7", "order_id", "msg"}; its report to the service follows the
    // message's successful send.
    sys::IMMessagePtr sendAwardMessge(const sys::Dictionary& award);
    void requestForAwardStatusWithOrderID(const std::string& orderID);
    void onClickAwardCell(const std::shared_ptr<MessageModel>& item) override;

    // ---- The IM client.
    void didReceiveMessage(const sys::IMMessagePtr& message) override;
    void didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& messages) override;
    void didSendMessage(const sys::IMMessagePtr& message,
                        const std::optional<sys::Error>& error) override;
    void didMessageAttachmentsStatusChanged(const sys::IMMessagePtr& message,
                                            const std::optional<sys::Error>& error) override;
    // The resend mark of a message that failed: it goes again, with the same id.
    void onClickResend(const std::shared_ptr<MessageModel>& item) override;

    // ---- The table.
    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void scrollViewDidScroll(sys::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(sys::ScrollView& scrollView, bool willDecelerate) override;
    void pullDownRefreshControlDidStartRefreshing(sys::PullDownRefreshControl& control) override;

    // The view's tap that closes the keyboard leaves the input bar's own touches alone.
    bool gestureRecognizerShouldReceiveTouch(sys::GestureRecognizer& recognizer,
                                             const sys::Touch& touch) override;

    // ---- The photo picker.
    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

    // ---- State.
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    const sys::DictionaryPtr& targetInfo() const { return targetInfo_; }
    const sys::Dictionary& senderInfo() const { return senderInfo_; }
    const sys::IMConversationPtr& conversation() const { return conversation_; }
    const std::shared_ptr<SmsListModel>& model() const { return model_; }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<DXMessageToolBar>& chatToolBar() const { return chatToolBar_; }
    const std::shared_ptr<sys::PullDownRefreshControl>& slimeView() const { return slimeView_; }
    const std::shared_ptr<MensRequireDisplayView>& mensRequireView() const {
        return mensRequireView_;
    }
    const std::shared_ptr<GoddessInfoDisplayView>& goddessInfoView() const {
        return goddessInfoView_;
    }
    const std::shared_ptr<sys::View>& rightNavbar() const { return rightNavbar_; }
    const std::shared_ptr<sys::ImagePicker>& imagePicker() const { return imagePicker_; }
    const std::shared_ptr<FastReplyView>& fastReplyView() const { return fastReplyView_; }
    // The goddess's tools panel on the key window; none until she first opens it.
    const std::shared_ptr<ChatToolsOfGoddessView>& goddessToolsView() const {
        return goddessToolsView_;
    }
    bool isChat() const { return isChat_; }
    bool isInvisible() const { return isInvisible_; }
    void setIsInvisible(bool invisible);
    bool isEnableSendAward() const { return isEnableSendAward_; }
    bool isPlayingAudio() const { return isPlayingAudio_; }
    double oldPointY() const { return oldPointY_; }
    bool isRecording() const { return recording_; }
    // The chat's own serial queue (history pages, read marks, the first hop of appends).
    sys::DispatchQueue& messageQueue() const { return *messageQueue_; }

private:
    // Asks for the clip's file again; a failure says so.
    void fetchVoiceAgain(const sys::IMMessagePtr& message);
    void initializeTableView();
    void initializeToolBar();
    void initializeGoddessInfoView();
    void initializeStatusBarNotification();
    void createRightnavigationBar();
    void addNotificatonObserver();
    void addPayloadObservers();
    // Whether a tools notification names this chat's user in "uid".
    bool concernsThisChat(const sys::Notification& note) const;
    void backToChat();
    // The panel hides at once and the picking screens over the chat go.
    void backToChatFromPicking();
    // Fades the tools panel in or out (it stays shown or hidden).
    void fadeGoddessToolsView(double alpha);
    // Takes the tools panel off the window (the chat is going away).
    void removeGoddessToolsView();
    // The same for the fast-reply picker.
    void removeFastReplyView();
    void showGoddessInfoView();
    void markConversationRead();
    // A history page on the main run loop: the newest as the list, or an older one above the
    // rows when the first is still `first`.
    void showNewestPage(SmsListModel::Items page);
    void showOlderPage(const sys::IMMessagePtr& first, SmsListModel::Items page);
    // Runs `step` on the main run loop after everything queued on the chat's queue.
    void afterQueue(std::function<void(SmsListVC&)> step);
    void appendItemNow(const sys::IMMessagePtr& message);
    // Scrolls to the last row once the new rows have been laid out.
    void scrollToBottomSoon();
    void startRecording();
    void stopRecording();
    void cancleRecording();
    // Ends the press's recording without asking for the microphone (the app leaving the
    // foreground: no alert for a press nobody lifted).
    void endRecording();
    void setTouchInputEnabled(bool enabled);

    std::shared_ptr<UserInfo> userInfo_;
    sys::IMConversationPtr conversation_;
    sys::Dictionary senderInfo_;
    sys::DictionaryPtr targetInfo_;
    std::shared_ptr<sys::TableView> tableView_;
    std::shared_ptr<SmsListModel> model_;
    std::shared_ptr<DXMessageToolBar> chatToolBar_;
    std::shared_ptr<sys::PullDownRefreshControl> slimeView_;
    std::shared_ptr<MensRequireDisplayView> mensRequireView_;
    std::shared_ptr<GoddessInfoDisplayView> goddessInfoView_;
    std::shared_ptr<sys::View> rightNavbar_;
    std::shared_ptr<sys::ImagePicker> imagePicker_;
    std::shared_ptr<FastReplyView> fastReplyView_;
    std::shared_ptr<ChatToolsOfGoddessView> goddessToolsView_;
    std::shared_ptr<MessageReadManager> messageReadManager_;
    std::unique_ptr<sys::DispatchQueue> messageQueue_;
    bool isChat_ = false;
    bool isInvisible_ = false;
    bool isEnableSendAward_ = false;
    bool isPlayingAudio_ = false;
    // The hold-to-talk button is pressed / a recording runs (touch input is off meanwhile).
    bool pressing_ = false;
    bool recording_ = false;
    // The session the last press began under.
    std::optional<Session> pressSession_;
    // The recording of the press under way: stopped by its lift, discarded with the chat.
    sys::AudioDeviceService::Recording recordingUnderWay_;
    // The view whose touch input the recording switched off.
    std::weak_ptr<sys::View> untouchable_;
    double oldPointY_ = 0;
};
