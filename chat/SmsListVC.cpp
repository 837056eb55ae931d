#include "chat/SmsListVC.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <utility>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatToolCode.h"
#include "chat/DXMessageToolBar.h"
#include "chat/DXRecordView.h"
#include "chat/FastReplyView.h"
#include "chat/GoddessInfoDisplayView.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/MessageModelManager.h"
#include "chat/MessageReadManager.h"
#include "chat/QYStatusBarNotification.h"
#include "homes/ChatToolsOfGoddessView.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/GlobalConfig.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/TNTableViewCell.h"
#include "ui/UIColor_Extends.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UIViewController_HUD.h"

SYS_REGISTER_CLASS(SmsListVC, TNBaseViewController);

namespace {

constexpr double kFadeSeconds = 0.2;
constexpr double kBarResizeSeconds = 0.3;

}  // namespace

SmsListVC::SmsListVC(std::string uid, std::string nickName, std::string avatar)
    : userInfo_(std::make_shared<UserInfo>()) {
    userInfo_->setUserID(uid);
    userInfo_->setNickName(std::move(nickName));
    userInfo_->setAvatarUrl(std::move(avatar));
    isChat_ = sys::UserDefaults::standard()
                  .objectForKey(pairKey(uid, UserCenter::currentUserID()))
                  .isNothing() == false;
}

SmsListVC::~SmsListVC() {
    removeGoddessToolsView();
    // A press still held when the chat goes: its recording (a member) ends with the chat, and
    // the navigation stack takes touches again.
    setTouchInputEnabled(true);
    auto& audio = sys::AudioDeviceService::shared();
    audio.stopPlaying();
    // Another chat that has taken the audio delegate over keeps it.
    if (!audio.delegate()) audio.setDelegate({});
    sys::IMClient::shared().removeDelegate(this);
    if (tableView_) {
        tableView_->setDelegate(std::weak_ptr<sys::TableViewDelegate>());
        tableView_->setDataSource(std::weak_ptr<sys::TableViewDataSource>());
    }
    if (messageQueue_) messageQueue_->waitUntilIdle();
}

std::string SmsListVC::pairKey(const std::string& targetID, const std::string& senderID) {
    return "TARGETID" + targetID + "SENDERID" + senderID;
}

// ---- Opening.

void SmsListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(userInfo_->nickName());
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) self->back();
    });
    createRightnavigationBar();

    conversation_ = sys::IMClient::shared().conversationForChatter(
        LianxuPushManger::chatIDForUserID(userInfo_->userID()));
    messageQueue_ = std::make_unique<sys::DispatchQueue>();
    sys::AudioDeviceService::shared().setDelegate(weakSelf);
    sys::IMClient::shared().removeDelegate(this);
    sys::IMClient::shared().addDelegate(weakSelf);

    if (const auto background = colorWithHexString(kBackgroundHex)) {
        view()->setBackgroundColor(*background);
    }
    // The demand strip and the goddess's card wait above the chat's top edge, under the
    // translucent title bar, where nothing of them may show.
    view()->setClipsToBounds(true);
    auto tap = std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->toolBarResignFocus();
    });
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(
        std::static_pointer_cast<sys::GestureRecognizerDelegate>(sys::sharedFrom(this)));
    view()->addGestureRecognizer(tap);

    initializeTableView();
    initializeToolBar();
    initializeMensRequireView();
    loadMessagesFromEnd(true);
    addNotificatonObserver();
    initializeStatusBarNotification();
    if (GlobalConfig::isFirshShowIntroViewOfClass("SmsListVC" + std::string("uid") +
                                                  userInfo_->userID())) {
        const std::int64_t gender = UserCenter::currentUserGender();
        if (gender == 0) refreshRightNavigationBar(true);
        if (gender == 1) initializeGoddessInfoView();
    }
    refreshUserInfo();
}

void SmsListVC::initializeTableView() {
    const sys::Size size = view()->bounds().size;
    const double barHeight = DXMessageToolBar::defaultHeight();
    tableView_ = sys::View::make<sys::TableView>(
        sys::Rect{0, 0, size.width, size.height - barHeight}, sys::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    tableView_->setSeparatorStyle(sys::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(sys::Color::clear());
    tableView_->setShowsVerticalScrollIndicator(false);
    const auto self = sys::sharedFrom(this);
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    tableView_->setAccessibilityIdentifier("chatTableView");
    view()->addSubview(tableView_);

    model_ = std::make_shared<SmsListModel>();
    model_->setConversation(conversation_);

    if (!slimeView_) {
        slimeView_ = sys::View::make<sys::PullDownRefreshControl>();
        slimeView_->setDelegate(
            std::static_pointer_cast<sys::PullDownRefreshControlDelegate>(self));
        slimeView_->setUpInset(0);
        slimeView_->setVanishesWhenSpringingBack(true);
        slimeView_->setBodyColor(sys::Color::rgb255(197, 197, 197));
        slimeView_->setSkinColor(sys::Color::rgb255(197, 197, 197));
        slimeView_->setLineWidth(0.5);
        slimeView_->setShadowBlur(1);
        slimeView_->setShadowColor(sys::Color::white(0.5));
        tableView_->addSubview(slimeView_);
    }
    tableView_->setTableHeaderView(
        sys::View::make<sys::View>(sys::Rect{0, 0, size.width, kHeaderSpacerHeight}));
}

void SmsListVC::initializeToolBar() {
    if (chatToolBar_) return;
    const sys::Size size = view()->bounds().size;
    const double barHeight = DXMessageToolBar::defaultHeight();
    chatToolBar_ = sys::View::make<DXMessageToolBar>(
        sys::Rect{0, size.height - barHeight, size.width, barHeight});
    chatToolBar_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin |
                                      sys::AutoresizingFlexibleRightMargin);
    chatToolBar_->setDelegate(
        std::static_pointer_cast<DXMessageToolBarDelegate>(sys::sharedFrom(this)));
    view()->addSubview(chatToolBar_);
}

void SmsListVC::initializeMensRequireView() {
    if (!mensRequireView_) {
        const double width = view()->bounds().size.width;
        mensRequireView_ = sys::View::make<MensRequireDisplayView>(
            sys::Rect{0, -kRequireViewHeight, width, kRequireViewHeight});
        mensRequireView_->setUid(UserCenter::currentUserGender() != 0 ? UserCenter::currentUserID()
                                                                      : userInfo_->userID());
        mensRequireView_->setDireciton(QYAnimationView::kDown);
        mensRequireView_->setDelegate(
            std::static_pointer_cast<MensRequireViewDelegate>(sys::sharedFrom(this)));
        mensRequireView_->setAutoresizingMask(sys::AutoresizingFlexibleBottomMargin);
        view()->addSubview(mensRequireView_);
    }
    mensRequireView_->refreshView();
    mensRequireView_->viewShow(true, true);
}

void SmsListVC::initializeGoddessInfoView() {
    if (goddessInfoView_) return;
    const double width = view()->bounds().size.width;
    const double height = GoddessInfoDisplayView::defaultSize().height;
    goddessInfoView_ =
        sys::View::make<GoddessInfoDisplayView>(sys::Rect{0, -height, width, height});
    view()->addSubview(goddessInfoView_);
}

void SmsListVC::createRightnavigationBar() {
    rightNavbar_ = sys::View::make<sys::View>(sys::Rect{0, 0, 60, 44});
    auto button = sys::View::make<sys::Button>(rightNavbar_->bounds());
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) self->onProfileButtonClicked();
    });
    button->setAccessibilityIdentifier("chatProfileButton");
    rightNavbar_->addSubview(button);

    const bool goddess = UserCenter::currentUserGender() == 0;
    auto icon = sys::View::make<sys::ImageView>(
        sys::Image::named(goddess ? "btn_sel_clothing" : "ProfileIcon"));
    sys::Rect iconFrame = icon->frame();
    iconFrame.origin = {goddess ? 0.0 : 30.0, (44 - iconFrame.size.height) / 2};
    icon->setFrame(iconFrame);
    rightNavbar_->addSubview(icon);

    auto dot = sys::View::make<sys::ImageView>(sys::Image::named(kRedDotImage));
    dot->setFrame({iconFrame.maxX() - 5, iconFrame.minY() - 5, 10, 10});
    dot->setHidden(true);
    dot->setTag(kRedDotTag);
    rightNavbar_->addSubview(dot);

    navigationItem()->setRightBarButtonItems(
        {sys::BarButtonItem::fixedSpace(-10), std::make_shared<sys::BarButtonItem>(rightNavbar_)});
}

void SmsListVC::refreshRightNavigationBar(bool show) {
    if (!rightNavbar_) return;
    if (const auto dot = rightNavbar_->viewWithTag(kRedDotTag)) dot->setHidden(!show);
}

void SmsListVC::onProfileButtonClicked() {
    if (UserCenter::currentUserGender() == 0) {
        showGoddessToolsView();
        refreshRightNavigationBar(false);
        return;
    }
    if (const auto navigator = navigationController()) {
        navigator->pushViewController(
            UserProfileVC::pageOfUser(userInfo_->userID(), userInfo_->gender() == 0), true);
    }
}

void SmsListVC::showGoddessToolsView() {
    toolBarResignFocus();
    const auto window = sys::Application::shared().keyWindow();
    if (!goddessToolsView_) {
        if (!window) return;
        const sys::Size size = window->bounds().size;
        goddessToolsView_ = sys::View::make<ChatToolsOfGoddessView>(
            sys::Rect{size.width, 0, size.width, size.height});
        goddessToolsView_->setDelegate(
            std::static_pointer_cast<GoodsShoppingCartDelegate>(sys::sharedFrom(this)));
        goddessToolsView_->setDireciton(QYAnimationView::kLeft);
        window->addSubview(goddessToolsView_);
    }
    goddessToolsView_->setBoyInfo(userInfo_);
    goddessToolsView_->viewShow(true, true);
}

void SmsListVC::fadeGoddessToolsView(double alpha) {
    if (!goddessToolsView_) return;
    const auto panel = goddessToolsView_;
    sys::Animation::animate(kFadeSeconds, [panel, alpha] { panel->setAlpha(alpha); });
}

void SmsListVC::removeGoddessToolsView() {
    if (!goddessToolsView_) return;
    goddessToolsView_->removeFromSuperview();
    goddessToolsView_.reset();
}

void SmsListVC::refreshUserInfo() {
    targetInfo_ = std::make_shared<sys::Dictionary>();
    targetInfo_->set(MessageExt::kUid, userInfo_->userID());
    targetInfo_->set(MessageExt::kNickname, userInfo_->nickName());
    targetInfo_->set(MessageExt::kAvatar, userInfo_->avatarUrl());
    const auto current = UserCenter::sharedInstance().currentUserInfo();
    senderInfo_ = current ? current->extForMsg() : sys::Dictionary{};
    sys::Dictionary ext;
    ext.set(MessageExt::kSender, senderInfo_);
    ext.set(MessageExt::kTarget, sys::Value(targetInfo_));
    if (model_) model_->setExtInfo(sys::Value(std::move(ext)));

    sys::Value params = sys::Value::dictionary();
    if (!userInfo_->userID().empty()) params.asDictionary()->set("uid", userInfo_->userID());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/user/get_userinfo", HttpRequestEngine::kGet, 0, params, shared_from_this(),
        [scope = ReplyScope(this)](const std::shared_ptr<RequestOperation>&,
                                   const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            const sys::Value& data = reply["data"];
            if (GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) {
                self->userInfo_->parseData(TNDataWrapper::dataWrapperWithObject(data));
                self->targetInfo_->set(MessageExt::kAvatar, self->userInfo_->avatarUrl());
                self->showGoddessInfoView();
                self->isEnableSendAward_ =
                    TNDataWrapper::dataWrapperWithObject(data).getBoolForKey("enable_red_envelope");
            }
            if (self->tableView_) self->tableView_->reloadData();
        },
        nullptr);
}

void SmsListVC::showGoddessInfoView() {
    if (!goddessInfoView_) return;
    goddessInfoView_->setData(*userInfo_);
    goddessInfoView_->showAnimation();
}

void SmsListVC::requestChatRecord() {
    if (isChat_) return;
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        "/api/user/user_reply", HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"uid", GlobalConfig::convertToString(userInfo_->userID())},
                                {"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope = ReplyScope(this),
         pair = pairKey(userInfo_->userID(), UserCenter::currentUserID())](
            const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // The service counted the reply: the device keeps the pair's key even when the
            // chat closed meanwhile, so that the next chat with her does not count it again;
            // not once the session that asked has ended.
            GlobalConfig::saveUserDefaultWithDictionary(sys::Dictionary{{pair, true}});
            if (const auto self = scope.owner()) self->isChat_ = true;
        },
        nullptr);
}

void SmsListVC::addNotificatonObserver() {
    auto& center = sys::NotificationCenter::defaultCenter();
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    const auto observe = [&](const char* name, void (SmsListVC::*handler)()) {
        center.addObserver(weakSelf, name, [weakSelf, handler](const sys::Notification&) {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        });
    };
    observe(NOTI_TOOLS_WRITE_SHOW, &SmsListVC::toolBarResignFocus);
    observe(kAppEnterBackgroundNotification, &SmsListVC::appEnterBackground);
    // Whether or not the window starts over, the chat may outlive its session for a while.
    observe(UserCenterLogoutNotification, &SmsListVC::stopClipOfEndedSession);
    observe(UserCenterLoginNotification, &SmsListVC::stopClipOfEndedSession);
    addPayloadObservers();
}

bool SmsListVC::gestureRecognizerShouldReceiveTouch(sys::GestureRecognizer&,
                                                    const sys::Touch& touch) {
    const auto touched = touch.view.lock();
    return !(touched && chatToolBar_ && touched->isDescendantOf(chatToolBar_.get()));
}

void SmsListVC::toolBarResignFocus() {
    if (chatToolBar_) chatToolBar_->resignFocus();
}

void SmsListVC::appEnterBackground() {
    if (chatToolBar_) chatToolBar_->cancelTouchRecord();
    // The overlay is gone without telling the chat: a recording under way would otherwise go
    // on with the whole screen's touch input switched off.
    if (pressing_ || recording_) {
        pressing_ = false;
        endRecording();
    }
    markConversationRead();
}

void SmsListVC::markConversationRead() {
    if (conversation_) conversation_->markAllMessagesAsRead(true);
}

void SmsListVC::setIsInvisible(bool invisible) {
    isInvisible_ = invisible;
    if (!invisible) markConversationRead();
}

// ---- Appearing and leaving.

void SmsListVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    fadeGoddessToolsView(1);
    if (conversation_ && conversation_->unreadMessagesCount() != 0) {
        markConversationRead();
        sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    }
    setIsInvisible(false);
    if (UserCenter::currentUserGender() == 0) {
        QYStatusBarNotification::shareInstance().showStatusBarNoti();
    }
    toolBarResignFocus();
}

void SmsListVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    // The panel lies on the window: it must not cover the screen pushed over the chat.
    fadeGoddessToolsView(0);
    setIsInvisible(true);
    QYStatusBarNotification::shareInstance().hideStatusBarNoti();
    if (goddessInfoView_) goddessInfoView_->stopAniamtion();
}

// The picker lies on the window, not in the chat's view. Once the chat has left its stack (its
// back button, or a stack taken back past it while the fast-reply manager was open over it), the
// manager's list must not bring the picker back over whatever screen shows then.
void SmsListVC::didMoveToParentViewController(sys::ViewController* parent) {
    TNBaseViewController::didMoveToParentViewController(parent);
    if (!parent) removeFastReplyView();
}

void SmsListVC::removeFastReplyView() {
    if (!fastReplyView_) return;
    fastReplyView_->removeFromSuperview();
    fastReplyView_.reset();
}

void SmsListVC::back() {
    const auto again = sys::IMClient::shared().conversationForChatter(
        LianxuPushManger::chatIDForUserID(userInfo_->userID()));
    again->markAllMessagesAsRead(true);
    sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    QYStatusBarNotification::shareInstance().RemoveAllStatusBarNoti();
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    removeGoddessToolsView();
    if (const auto navigator = navigationController()) navigator->popViewControllerAnimated(true);
}

void SmsListVC::didChangeFrameToHeight(double toHeight) {
    sys::Animation::animate(kBarResizeSeconds, [this, toHeight] {
        sys::Rect rect = tableView_->frame();
        tableView_->setFrame(
            {rect.origin.x, 0, rect.size.width, view()->bounds().size.height - toHeight});
    });
    scrollViewToBottom(false);
}

// ---- The list.

void SmsListVC::afterQueue(std::function<void(SmsListVC&)> step) {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    messageQueue_->async(
        inSession([weakSelf, step = std::move(step), session = Session::current()] {
            postInSession(session, [weakSelf, step] {
                if (auto self = weakSelf.lock()) step(*self);
            });
        }));
}

void SmsListVC::loadMessagesFromEnd(bool clear) {
    if (clear) model_->clear();
    // The page goes above the rows shown; the newest page when none shows.
    const sys::IMMessagePtr first = model_->pageAnchor();
    const std::weak_ptr<SmsListModel> weakModel = model_;
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    messageQueue_->async(inSession([weakSelf, weakModel, first, session = Session::current()] {
        const auto model = weakModel.lock();
        if (!model) return;
        auto page = first ? model->loadPageBefore(first) : model->loadNewestPage();
        postInSession(session, [weakSelf, first, page = std::move(page)]() mutable {
            const auto self = weakSelf.lock();
            if (!self || !page) return;
            if (first) {
                self->showOlderPage(first, std::move(*page));
            } else {
                self->showNewestPage(std::move(*page));
            }
        });
    }));
}

void SmsListVC::showNewestPage(SmsListModel::Items page) {
    const auto old = static_cast<std::int64_t>(model_->modelItemArray().size());
    const auto count = static_cast<std::int64_t>(page.size());
    if (count <= old) return;
    model_->showNewestPage(std::move(page));
    tableView_->reloadData();
    const std::int64_t row = count - old - 1;
    if (row < count) {
        tableView_->scrollToRowAtIndexPath({0, row}, sys::TableViewScrollPosition::Top, false);
    }
}

void SmsListVC::showOlderPage(const sys::IMMessagePtr& first, SmsListModel::Items page) {
    // The list was emptied or paged meanwhile: the page no longer belongs above it.
    const auto anchor = model_->pageAnchor();
    if (!anchor || anchor->messageId() != first->messageId()) return;
    const auto added = static_cast<std::int64_t>(model_->prependPage(std::move(page)));
    // Every message of the page showed already (appended out of time order): the pull goes on
    // to the page above it.
    if (added == 0) {
        loadMessagesFromEnd(false);
        return;
    }
    tableView_->reloadData();
    // The newest of the older rows rests at the top, right above the row that was first.
    tableView_->scrollToRowAtIndexPath({0, added - 1}, sys::TableViewScrollPosition::Top, false);
}

void SmsListVC::appendItemNow(const sys::IMMessagePtr& message) {
    const std::size_t row = model_->modelItemArray().size();
    if (!model_->addChatToMessage(message)) return;
    tableView_->insertRowsAtIndexPaths({{0, static_cast<std::int64_t>(row)}},
                                       sys::TableViewRowAnimation::None);
}

void SmsListVC::addChatToMessage(const sys::IMMessagePtr& message) {
    afterQueue([message](SmsListVC& self) {
        self.appendItemNow(message);
        self.scrollToBottomSoon();
    });
    // The pair's first reply counts only for a message that reaches this chat's list.
    if (message) requestChatRecord();
}

void SmsListVC::addChatToMessages(const std::vector<sys::IMMessagePtr>& messages) {
    const std::string chatter = conversation_ ? conversation_->chatter() : std::string();
    std::vector<sys::IMMessagePtr> mine;
    for (const auto& message : messages) {
        if (message && message->conversationChatter() == chatter) mine.push_back(message);
    }
    if (mine.empty()) return;
    afterQueue([mine](SmsListVC& self) {
        bool appended = false;
        for (const auto& message : mine) appended |= self.model_->addChatToMessage(message);
        if (!appended) return;
        self.tableView_->reloadData();
        self.scrollToBottomSoon();
    });
    requestChatRecord();
}

void SmsListVC::scrollToBottomSoon() {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    postAfterInSession(kScrollDelaySeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->scrollViewToBottom(true);
    });
}

void SmsListVC::scrollViewToBottom(bool animated) {
    if (!tableView_) return;
    const double contentHeight = tableView_->contentSize().height;
    const double frameHeight = tableView_->frame().size.height;
    if (contentHeight <= frameHeight) return;
    tableView_->setContentOffset({0, contentHeight - frameHeight}, animated);
    if (tableView_->tableHeaderView()) tableView_->setTableHeaderView(nullptr);
}

void SmsListVC::reloadTableViewDataWithMessage(const sys::IMMessagePtr& message) {
    if (!message) return;
    const std::int64_t rows = tableView_->numberOfRowsInSection(0);
    if (rows > 1) {
        tableView_->scrollToRowAtIndexPath({0, rows - 1}, sys::TableViewScrollPosition::Bottom,
                                           true);
    }
    if (!conversation_ || message->conversationChatter() != conversation_->chatter()) return;
    sys::IMClient* client = &model_->client();
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    messageQueue_->async(inSession([weakSelf, message, client, session = Session::current()] {
        auto fresh = MessageModelManager::modelWithMessage(message, *client);
        postInSession(session, [weakSelf, fresh = std::move(fresh)] {
            const auto self = weakSelf.lock();
            if (!self) return;
            if (!fresh || !fresh->message) return;
            const auto row = self->model_->rowOf(*fresh->message);
            if (!row) return;
            self->model_->modelItemArray()[*row] = fresh;
            self->tableView_->beginUpdates();
            self->tableView_->reloadRowsAtIndexPaths({{0, static_cast<std::int64_t>(*row)}},
                                                     sys::TableViewRowAnimation::None);
            self->tableView_->endUpdates();
        });
    }));
}

bool SmsListVC::shouldMarkMessageAsRead() const {
    return sys::Application::shared().applicationState() != sys::ApplicationState::Background &&
           !isInvisible_;
}

void SmsListVC::markMessagesAsRead(const std::vector<sys::IMMessagePtr>& messages) {
    const auto conversation = conversation_;
    messageQueue_->async(inSession([conversation, messages] {
        for (const auto& message : messages) {
            if (conversation && message)
                conversation->markMessageWithId(message->messageId(), true);
        }
    }));
}

void SmsListVC::showStatusBarView(const sys::IMMessagePtr& message) {
    if (UserCenter::currentUserGender() != 0) return;
    auto& banner = QYStatusBarNotification::shareInstance();
    banner.showStatusBarNotiWithNewMessage(message);
    if (isInvisible_) banner.hideStatusBarNoti();
}

void SmsListVC::initializeStatusBarNotification() {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    auto& banner = QYStatusBarNotification::shareInstance();
    banner.setClickBlock([weakSelf](const UserInfo& sender) {
        const auto self = weakSelf.lock();
        if (!self) return;
        const auto navigator = self->navigationController();
        auto chat = sys::ViewController::make<SmsListVC>(sender.userID(), sender.nickName(),
                                                         sender.avatarUrl());
        if (navigator) navigator->pushViewController(chat, true);
        sys::IMClient::shared().removeDelegate(self.get());
        sys::NotificationCenter::defaultCenter().removeObserver(self.get());
        const auto root = AppDelegate::currentRootNavigator();
        if (!root) return;
        auto stack = root->viewControllers();
        std::erase_if(stack, [&](const auto& screen) { return screen.get() == self.get(); });
        root->setViewControllers(std::move(stack), false);
    });
    banner.RemoveAllStatusBarNoti();
}

std::string SmsListVC::cellClassNameWithMessage(const MessageModel& item) {
    const sys::Value ext = item.message ? MessageExt::trustedExt(*item.message) : sys::Value();
    const char* side = item.isSender ? "Right" : "Left";
    switch (MessageExt::cellFor(item.type, ext)) {
        case MessageExt::Cell::Text:
            return std::string("SmsText") + side + "Cell";
        case MessageExt::Cell::Image:
            return std::string("SmsImage") + side + "Cell";
        case MessageExt::Cell::Voice:
            return std::string("SmsAudio") + side + "Cell";
        case MessageExt::Cell::Goods:
            return std::string("SmsGoods") + side + "Cell";
        case MessageExt::Cell::Omnibus:
            return std::string("SmsOmnibus") + side + "Cell";
        case MessageExt::Cell::RedPacket:
            return std::string("SmsAward") + side + "Cell";
        case MessageExt::Cell::Action:
            return std::string("SmsAction") + side + "Cell";
        case MessageExt::Cell::SystemLine:
            return "SmsSystemMessageCell";
        case MessageExt::Cell::None:
            return {};
    }
    return {};
}

void SmsListVC::setupHeaderImageUrl(MessageModel& item) const {
    std::string avatar;
    if (item.isSender) {
        const auto current = UserCenter::sharedInstance().currentUserInfo();
        avatar = current ? current->avatarUrl() : std::string();
    } else {
        avatar = userInfo_->avatarUrl();
    }
    if (!avatar.empty()) item.headImageURL = imageUrlAdjustWithType(avatar, 2);
}

void SmsListVC::setGoddessID(MessageModel& item) const {
    item.goddessID =
        UserCenter::currentUserGender() != 0 ? userInfo_->userID() : UserCenter::currentUserID();
    item.partnerID = userInfo_->userID();
}

// ---- The table.

std::int64_t SmsListVC::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(model_->modelItemArray().size());
}

double SmsListVC::rowHeight(const std::shared_ptr<MessageModel>& item, std::int64_t width) {
    if (item->rowHeight && item->rowHeightWidth == width) return *item->rowHeight;
    const auto height = TNTableViewCell::cellHeightFunction(cellClassNameWithMessage(*item));
    item->rowHeight = height ? height(item, width).value_or(0) : 0;
    item->rowHeightWidth = width;
    return *item->rowHeight;
}

double SmsListVC::heightForRowAtIndexPath(sys::TableView& tableView,
                                          const sys::IndexPath& indexPath) {
    const auto item = std::dynamic_pointer_cast<MessageModel>(
        model_->itemForIndexPath(indexPath.section, indexPath.row));
    if (!item) return 0;
    return rowHeight(item, static_cast<std::int64_t>(tableView.frame().size.width));
}

std::shared_ptr<sys::TableViewCell> SmsListVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    const auto item = std::dynamic_pointer_cast<MessageModel>(
        model_->itemForIndexPath(indexPath.section, indexPath.row));
    const std::string className = item ? cellClassNameWithMessage(*item) : std::string();
    const std::string identifier = className.empty() ? std::string("SmsEmptyCell") : className;
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        if (!className.empty()) {
            cell = std::dynamic_pointer_cast<sys::TableViewCell>(
                sys::ClassRegistry::create(className));
        }
        if (!cell) cell = sys::View::make<sys::TableViewCell>();
        cell->setReuseIdentifier(identifier);
        const sys::Rect rect{0, 0, tableView.bounds().size.width, cell->frame().size.height};
        cell->setFrame(rect);
        cell->contentView()->setFrame(rect);
        if (const auto row = std::dynamic_pointer_cast<TNTableViewCell>(cell)) {
            row->setDelegate(weak_from_this());
        }
    }
    if (const auto row = std::dynamic_pointer_cast<TNTableViewCell>(cell); row && item) {
        setupHeaderImageUrl(*item);
        setGoddessID(*item);
        row->setData(item);
    }
    return cell;
}

void SmsListVC::scrollViewDidScroll(sys::ScrollView& scrollView) {
    if (slimeView_) slimeView_->scrollViewDidScroll();
    const double y = scrollView.contentOffset().y;
    if (y <= 0 || y >= scrollView.contentSize().height - scrollView.frame().size.height) return;
    if (mensRequireView_) mensRequireView_->viewShow(y > oldPointY_, true);
    oldPointY_ = y;
}

void SmsListVC::scrollViewDidEndDragging(sys::ScrollView&, bool) {
    if (slimeView_) slimeView_->scrollViewDidEndDragging();
}

void SmsListVC::pullDownRefreshControlDidStartRefreshing(sys::PullDownRefreshControl& control) {
    loadMessagesFromEnd(false);
    control.endRefreshing();
}

// ---- The IM client.

void SmsListVC::didReceiveMessage(const sys::IMMessagePtr& message) {
    if (!message) return;
    if (!conversation_ || message->conversationChatter() != conversation_->chatter()) {
        showStatusBarView(message);
        return;
    }
    addChatToMessage(message);
    if (shouldMarkMessageAsRead()) markMessagesAsRead({message});
    if (const auto tool = MessageExt::receiptToolCode(MessageExt::trustedExt(*message))) {
        sys::NotificationCenter::defaultCenter().post(
            NOTI_TOOS_RECEIVE_SUCCESS, nullptr,
            sys::Value::dictionary({{"tool", *tool}, {"uid", userInfo_->userID()}}));
    }
}

void SmsListVC::didReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& messages) {
    if (shouldMarkMessageAsRead()) markConversationRead();
    // Each message of this chat that no row shows yet is appended, in time order: a batch is
    // never dropped as a whole because one of its messages already has a row.
    std::vector<sys::IMMessagePtr> fresh;
    for (const auto& message : messages) {
        if (!message || model_->showsMessage(*message)) continue;
        const bool twice = std::any_of(fresh.begin(), fresh.end(), [&](const auto& earlier) {
            return SmsListModel::sameMessage(*earlier, *message);
        });
        if (!twice) fresh.push_back(message);
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    addChatToMessages(fresh);
}

void SmsListVC::didSendMessage(const sys::IMMessagePtr& message, const std::optional<sys::Error>&) {
    reloadTableViewDataWithMessage(message);
}

void SmsListVC::didMessageAttachmentsStatusChanged(const sys::IMMessagePtr& message,
                                                   const std::optional<sys::Error>& error) {
    if (error || !message) return;
    const auto body = message->firstBody();
    if (!body) return;
    const bool ready =
        ((body->type == sys::IMBodyType::Image || body->type == sys::IMBodyType::Video) &&
         body->thumbnailStatus == sys::IMDownloadStatus::Succeeded) ||
        (body->type == sys::IMBodyType::Voice &&
         body->attachmentStatus == sys::IMDownloadStatus::Succeeded);
    if (ready) reloadTableViewDataWithMessage(message);
}

void SmsListVC::onClickResend(const std::shared_ptr<MessageModel>& item) {
    if (!item || !item->message) return;
    model_->client().resendMessage(item->message);
    reloadTableViewDataWithMessage(item->message);
}

// ---- Sending.

sys::IMMessagePtr SmsListVC::sendMessage(const std::string& text) {
    view();  // other screens may send before the chat was ever shown
    auto message = model_->sendTextMessage(text);
    addChatToMessage(message);
    return message;
}

sys::IMMessagePtr SmsListVC::sendRecordData(const sys::Data& data, const std::string& timespan) {
    view();
    const std::int64_t seconds = sys::TextNumbers::integerValue(timespan);
    auto message =
        model_->sendAudioMessage(sys::IMMessageBody::voiceDataBody(data, "record", seconds));
    addChatToMessage(message);
    return message;
}

sys::IMMessagePtr SmsListVC::sendGoodsFavMessage(const sys::Dictionary& goods) {
    view();
    auto message = model_->sendTextMessage(
        GlobalConfig::convertToString(goods.get("message")),
        sys::Value::dictionary(
            {{MessageExt::kFinish, toString(ChatToolCode::LikedGoods)},
             {MessageExt::kGoods, GlobalConfig::convertToString(goods.get(MessageExt::kGoods))}}));
    addChatToMessage(message);
    return message;
}

void SmsListVC::didSendText(const std::string& text) {
    if (text.empty()) {
        GlobalConfig::showAlertViewWithMessage(kEmptyTextToast, 0);
        return;
    }
    addChatToMessage(model_->sendTextMessage(text));
}

void SmsListVC::didClickFastReplyAction() {
    if (!fastReplyView_) {
        const auto window = sys::Application::shared().keyWindow();
        if (!window) return;
        const sys::Size size = window->bounds().size;
        fastReplyView_ =
            sys::View::make<FastReplyView>(sys::Rect{0, size.height, size.width, size.height});
        fastReplyView_->setDelegate(
            std::static_pointer_cast<FastReplyViewDelegate>(sys::sharedFrom(this)));
        fastReplyView_->setDireciton(QYAnimationView::kUp);
        window->addSubview(fastReplyView_);
    }
    fastReplyView_->viewShow(true, true);
}

void SmsListVC::fastReplyViewSendMessage(const std::string& text) {
    if (text.empty()) return;
    sendMessage(text);
    toolBarResignFocus();
    if (fastReplyView_) fastReplyView_->viewShow(false, false);
}

void SmsListVC::onClickPhoto() {
    toolBarResignFocus();
    if (sys::PhotoLibrary::shared().authorizationStatus() ==
        sys::PhotoAuthorizationStatus::Denied) {
        postInSession([] {
            std::make_shared<sys::AlertView>(
                "", kPhotoDeniedMessage,
                std::optional<sys::AlertButton>(sys::AlertButton{"取消", {}}),
                std::vector<sys::AlertButton>{{"前往",
                                               [] {
                                                   sys::Application::shared().openURL(
                                                       sys::kApplicationOpenSettingsURLString);
                                               }}})
                ->show();
        });
        return;
    }
    imagePicker_ = sys::ViewController::make<sys::ImagePicker>();
    imagePicker_->setSourceType(sys::ImagePickerSourceType::PhotoLibrary);
    imagePicker_->setDelegate(
        std::static_pointer_cast<sys::ImagePickerDelegate>(sys::sharedFrom(this)));
    presentViewController(imagePicker_, true);
    setIsInvisible(true);
}

void SmsListVC::didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) {
    picker.dismissViewControllerAnimated(true);
    addChatToMessage(model_->sendImageMessage(info.originalImage));
    setIsInvisible(false);
}

void SmsListVC::didCancel(sys::ImagePicker& picker) {
    picker.dismissViewControllerAnimated(true);
    setIsInvisible(false);
}

// ---- Voice recorded in the chat.

std::string SmsListVC::recordFileName() {
    const auto seconds = static_cast<std::int64_t>(sys::RunLoop::main().date().secondsSince1970);
    static std::mt19937 random{std::random_device{}()};
    return std::to_string(seconds) +
           std::to_string(std::uniform_int_distribution<int>(0, 99999)(random));
}

// The navigation stack takes no touch while a recording runs; whatever ends the recording (also
// the chat going away) gives touches back to the view it took them from.
void SmsListVC::setTouchInputEnabled(bool enabled) {
    if (enabled) {
        if (const auto view = std::exchange(untouchable_, {}).lock()) {
            view->setUserInteractionEnabled(true);
        }
        return;
    }
    if (const auto navigator = navigationController()) {
        untouchable_ = navigator->view();
        navigator->view()->setUserInteractionEnabled(false);
    }
}

void SmsListVC::didStartRecordingVoiceAction(DXRecordView& recordView) {
    const sys::Size size = view()->bounds().size;
    recordView.setCenter({size.width / 2, size.height / 2});
    view()->addSubview(sys::sharedFrom(&recordView));
    pressing_ = true;
    pressSession_ = Session::current();
    startRecording();
}

void SmsListVC::didFinishRecoingVoiceAction(DXRecordView& recordView) {
    recordView.removeFromSuperview();
    pressing_ = false;
    stopRecording();
}

void SmsListVC::didCancelRecordingVoiceAction(DXRecordView& recordView) {
    recordView.removeFromSuperview();
    pressing_ = false;
    cancleRecording();
}

// Leaving the button ends the recording at once, as a lift outside would; coming back and
// lifting finds no recording.
void SmsListVC::didDragOutsideAction(DXRecordView& recordView) {
    didCancelRecordingVoiceAction(recordView);
}

void SmsListVC::didDragInsideAction(DXRecordView&) {}

void SmsListVC::startRecording() {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    // Already granted, the answer comes in this call and the recording starts from the press.
    QYRecordAudio::sharedInstance().checkRecordPermission([weakSelf](bool granted) {
        const auto self = weakSelf.lock();
        // A press that already ended (or the app that went to the background) records nothing.
        if (!self || !granted || !self->pressing_) return;
        self->setTouchInputEnabled(false);
        self->recording_ = true;
        self->recordingUnderWay_ =
            sys::AudioDeviceService::shared().asyncStartRecordingWithFileName(
                recordFileName(), inSession([weakSelf](std::optional<sys::Error> error) {
                    const auto self = weakSelf.lock();
                    if (!self || !error) return;
                    sys::Log::write("开始录音失败");
                    self->recording_ = false;
                    self->setTouchInputEnabled(true);
                }));
    });
}

void SmsListVC::stopRecording() {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    QYRecordAudio::sharedInstance().checkRecordPermission([weakSelf](bool granted) {
        const auto self = weakSelf.lock();
        if (!self || !granted) return;
        self->setTouchInputEnabled(true);
        self->recording_ = false;
        // Only the recording this chat's press started: one that ended with its session, was
        // cancelled by leaving the button, or never started answers an error and sends nothing.
        // The clip is written before its answer comes: an answer nobody sends it from (its
        // session ended, or the chat went) removes it.
        sys::AudioDeviceService::shared().asyncStopRecordingWithCompletion(
            std::move(self->recordingUnderWay_),
            inSession(
                [weakSelf](std::filesystem::path path, int seconds,
                           std::optional<sys::Error> error) {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        sys::removeFile(path);
                        return;
                    }
                    if (error) {
                        showHudInView(*self, self->view(), kTooShortHint);
                        self->chatToolBar_->recordButton()->setEnabled(false);
                        postAfterInSession(1, [weakSelf] {
                            const auto self = weakSelf.lock();
                            if (!self) return;
                            hideHud(*self);
                            self->chatToolBar_->recordButton()->setEnabled(true);
                        });
                        return;
                    }
                    self->addChatToMessage(self->model_->sendAudioMessage(
                        sys::IMMessageBody::voiceFileBody(path, "audio", seconds)));
                },
                [](const std::filesystem::path& path, int, const std::optional<sys::Error>&) {
                    sys::removeFile(path);
                }));
    });
}

// Like the start and the lift, the cancel asks for the microphone first: refused, it shows the
// settings alert and does nothing else (no recording can be under way then). A press whose
// session has ended (the window starting over at a logout cancels the finger) asks nothing: its
// alert would show over the next person's screens.
void SmsListVC::cancleRecording() {
    if (!pressSession_ || !pressSession_->stands()) return endRecording();
    setTouchInputEnabled(true);
    recording_ = false;
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    QYRecordAudio::sharedInstance().checkRecordPermission([weakSelf](bool granted) {
        const auto self = weakSelf.lock();
        if (self && granted) self->recordingUnderWay_.cancel();
    });
}

void SmsListVC::endRecording() {
    setTouchInputEnabled(true);
    recording_ = false;
    recordingUnderWay_.cancel();
}

// ---- Voice playback.

const std::shared_ptr<MessageReadManager>& SmsListVC::messageReadManager() {
    if (!messageReadManager_) messageReadManager_ = MessageReadManager::defaultManager();
    return messageReadManager_;
}

void SmsListVC::onClickSmsAudio(const std::shared_ptr<MessageModel>& item) {
    if (!item || !item->message) return;
    const auto body = item->message->firstBody();
    const auto status = body ? body->attachmentStatus : sys::IMDownloadStatus::Pending;
    // A clip of the service whose file is not here (never fetched, or gone) is fetched again
    // like a failed one: played, it would be silence.
    std::error_code error;
    const bool fileMissing =
        body && body->type == sys::IMBodyType::Voice && !body->remotePath.empty() &&
        (body->localPath.empty() || !std::filesystem::exists(body->localPath, error));
    if (status == sys::IMDownloadStatus::Downloading || status == sys::IMDownloadStatus::Failed ||
        fileMissing) {
        showHint(*this, kVoiceDownloadingHint);
        if (status != sys::IMDownloadStatus::Downloading) fetchVoiceAgain(item->message);
        return;
    }
    if (item->type != static_cast<std::int64_t>(sys::IMBodyType::Voice)) return;
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    const bool start = messageReadManager()->prepareMessageAudioModel(
        item, [weakSelf](const std::shared_ptr<MessageModel>& previous,
                         const std::shared_ptr<MessageModel>& current) {
            const auto self = weakSelf.lock();
            if (self && (previous || current)) self->tableView_->reloadData();
        });
    if (!start) {
        isPlayingAudio_ = false;
        return;
    }
    isPlayingAudio_ = true;
    auto& audio = sys::AudioDeviceService::shared();
    audio.enableProximitySensor();
    const std::string path = item->chatVoice ? item->chatVoice->localPath : std::string();
    audio.asyncPlayingWithPath(
        path, inSession(
                  [weakSelf](std::optional<sys::Error>) {
                      MessageReadManager::defaultManager()->stopMessageAudioModel();
                      postInSession([weakSelf] {
                          const auto self = weakSelf.lock();
                          if (!self) return;
                          self->tableView_->reloadData();
                          self->isPlayingAudio_ = false;
                      });
                  },
                  // Its session ended before the answer came: the clip is over all the same, so
                  // nothing stays marked playing (unless another clip has taken over since).
                  [weakSelf, clip = std::weak_ptr<MessageModel>(item)](std::optional<sys::Error>) {
                      const auto manager = MessageReadManager::defaultManager();
                      if (manager->audioMessageModel() == clip.lock()) {
                          manager->stopMessageAudioModel();
                      }
                      const auto self = weakSelf.lock();
                      if (!self) return;
                      self->isPlayingAudio_ = false;
                      self->tableView_->reloadData();
                  }));
}

void SmsListVC::fetchVoiceAgain(const sys::IMMessagePtr& message) {
    const std::weak_ptr<SmsListVC> weakSelf = sys::sharedFrom(this);
    sys::IMClient::shared().asyncFetchMessageAttachments(
        message, inSession([weakSelf](const sys::IMMessagePtr&, std::optional<sys::Error> error) {
            const auto self = weakSelf.lock();
            if (self && error) showHint(*self, kVoiceDownloadFailedHint);
        }));
}

void SmsListVC::onClickSmsAvatar(const std::shared_ptr<MessageModel>& item) {
    const sys::Value ext =
        item && item->message ? MessageExt::trustedExt(*item->message) : sys::Value();
    const std::string uid = GlobalConfig::convertToString(ext[MessageExt::kUid]);
    AppDelegate::pushOnRootNavigator(
        UserProfileVC::pageOfUser(uid, UserCenter::currentUserGender() != 0));
}

void SmsListVC::stopAudioPlaying() {
    sys::AudioDeviceService::shared().stopPlaying();
    const auto stopped = messageReadManager()->stopMessageAudioModel();
    if (!stopped) return;
    const auto& items = model_->modelItemArray();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row] != stopped) continue;
        tableView_->reloadRowsAtIndexPaths({{0, static_cast<std::int64_t>(row)}},
                                           sys::TableViewRowAnimation::None);
        return;
    }
}

void SmsListVC::stopClipOfEndedSession() {
    if (!std::exchange(isPlayingAudio_, false)) return;
    stopAudioPlaying();
}

void SmsListVC::proximitySensorChanged(bool isCloseToUser) {
    auto& session = sys::AudioSession::sharedInstance();
    if (isCloseToUser) {
        session.setCategory(sys::AudioSessionCategory::PlayAndRecord);
    } else {
        session.setCategory(sys::AudioSessionCategory::Playback);
        if (!isPlayingAudio_) sys::AudioDeviceService::shared().disableProximitySensor();
    }
    session.setActive(true);
}

void SmsListVC::didInterruptionRecordAudio() {
    markConversationRead();
    stopAudioPlaying();
}
