#include "homes/HomeManagerView.h"

#include <array>

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "chat/LianxuPushManger.h"
#include "homes/GoddessManagerView.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "shell/AppDelegate.h"

namespace {

struct TabIcons {
    const char* normal;
    const char* selected;
};

constexpr std::array<TabIcons, 4> kTabIcons{{
    {"icon_home", "icon_home_h"},
    {"icon_rank", "icon_rank_h"},
    {"icon_dressroom", "icon_dressroom_h"},
    {"icon_message", "icon_message_h"},
}};

constexpr double kDotSize = 8;
constexpr double kCountTextHeight = 12;
constexpr double kCountFontSize = 11;
constexpr const char* kHomeScreenClass = "HomeVC";

}  // namespace

std::shared_ptr<HomeManagerView> HomeManagerView::forCurrentRole() {
    switch (UserCenter::currentUserGender()) {
        case 1:
            return MensManagerView::sharedInstance();
        case 0:
            return GoddessManagerView::sharedInstance();
        default:
            return nullptr;
    }
}

HomeManagerView::HomeManagerView()
    : sys::View(sys::Rect{0, 0, sys::Screen::main().bounds().width(), kBarHeight}) {
    auto background = std::make_shared<sys::ImageView>(sys::Image::named("bg_home_manager"));
    addSubview(background);
    createSubView();
}

HomeManagerView::~HomeManagerView() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void HomeManagerView::createSubView() {
    const double width = frame().width();
    const double y = frame().height() - kItemSize;
    const std::array<double, 4> xs{9, kItemSize + 23, width - 2 * kItemSize - 20,
                                   width - kItemSize - 9};
    for (std::size_t i = 0; i < kTabIcons.size(); ++i) {
        auto button = std::make_shared<sys::Button>(sys::Rect{xs[i], y, kItemSize, kItemSize});
        button->setTag(kFirstItemTag + static_cast<std::int64_t>(i));
        const sys::ImagePtr icon = sys::Image::named(kTabIcons[i].normal);
        // The rank and fitting-room tabs also show their icon in front of the background.
        if (i == HomeTabIndexRankList || i == HomeTabIndexDressRoom) {
            button->setImage(icon);
            button->setImage(icon, sys::ControlState::Highlighted);
        }
        button->setBackgroundImage(icon);
        button->setBackgroundImage(icon, sys::ControlState::Highlighted);
        button->addAction(sys::ControlEvent::TouchUpInside,
                          [this](sys::Control& sender) { onClickItem(sender); });
        addSubview(button);
        itemArray_.push_back(std::move(button));
    }

    const bool goddess = UserCenter::currentUserGender() == 0;
    const sys::Rect messagesFrame = itemArray_[HomeTabIndexMessage]->frame();
    msgButton_ = std::make_shared<sys::Button>(messagesFrame);
    msgButton_->setTag(kFirstItemTag + 4);
    const sys::ImagePtr countIcon =
        sys::Image::named(goddess ? "icon_message_pink" : "icon_message_blue");
    msgButton_->setBackgroundImage(countIcon);
    msgButton_->setBackgroundImage(countIcon, sys::ControlState::Highlighted);
    msgButton_->addAction(sys::ControlEvent::TouchUpInside,
                          [this](sys::Control& sender) { onClickItem(sender); });
    msgButton_->setHidden(true);
    addSubview(msgButton_);
    msgCountLabel_ =
        std::make_shared<sys::Label>(sys::Rect{0, 11, messagesFrame.width(), kCountTextHeight});
    msgCountLabel_->setTextAlignment(sys::TextAlignment::Center);
    msgCountLabel_->setFont(sys::Font::system(kCountFontSize));
    msgCountLabel_->setTextColor(goddess ? sys::Color::black() : sys::Color::whiteColor());
    msgButton_->addSubview(msgCountLabel_);

    redCircle_ = std::make_shared<sys::Label>(sys::Rect{0, 0, kDotSize, kDotSize});
    redCircle_->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    redCircle_->layer().cornerRadius = kDotSize / 2;
    redCircle_->setClipsToBounds(true);
    redCircle_->setHidden(true);
    redCircle_->setTag(0);
    addSubview(redCircle_);
}

void HomeManagerView::initializeData() {
    observeOnMain(NOTI_UNREADMESSAGECHANGE, &HomeManagerView::refreshMsgCount);
    observeOnMain(NOTI_LIANXU_LOGINSUCCESS, &HomeManagerView::refreshMsgCount);
    observeOnMain(NOTI_DRESSROOM_NEW, &HomeManagerView::refreshDressroom);
    observeOnMain(kAppDidBecomeActiveNotification, &HomeManagerView::refreshAllMessage);
}

void HomeManagerView::observeOnMain(const char* name, void (HomeManagerView::*handler)()) {
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    // The bar's views and the icon badge change on the main run loop's next turn, once whatever
    // posted has finished, and only while the session it came under stands.
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const void*>(this), name, [weakSelf, handler](const sys::Notification&) {
            postInSession([weakSelf, handler] {
                if (const auto self = std::static_pointer_cast<HomeManagerView>(weakSelf.lock())) {
                    ((*self).*handler)();
                }
            });
        });
}

void HomeManagerView::refreshNewNum(std::int64_t count) {
    newMsgNum_ = count;
    const bool counting = count > 0;
    itemArray_[HomeTabIndexMessage]->setHidden(counting);
    msgButton_->setHidden(!counting);
    if (counting) msgCountLabel_->setText(std::to_string(count));
}

void HomeManagerView::refreshMsgCount() {
    if (!UserCenter::hasLogin()) return;
    const std::int64_t count = LianxuPushManger::loadAllUnreaderNumber();
    refreshNewNum(count);
    // The icon says what the bar says, also 0 over a badge cleared to -1 at a logout.
    sys::Application::shared().setApplicationIconBadgeNumber(count);
}

void HomeManagerView::refreshIconAtIndex(std::int64_t index) {
    for (std::size_t p = 0; p < itemArray_.size() && p < kTabIcons.size(); ++p) {
        const bool selected = static_cast<std::int64_t>(p) == index;
        const sys::ImagePtr icon =
            sys::Image::named(selected ? kTabIcons[p].selected : kTabIcons[p].normal);
        itemArray_[p]->setBackgroundImage(icon);
        itemArray_[p]->setBackgroundImage(icon, sys::ControlState::Highlighted);
    }
}

void HomeManagerView::pushControllerToIndex(std::int64_t index) {
    onClickItemAtIndex(index);
}

void HomeManagerView::onClickItem(sys::Control& button) {
    // The count button stands in for the messages tab.
    const bool countButton = button.tag() == msgButton_->tag();
    onClickItemAtIndex(countButton ? HomeTabIndexMessage : button.tag() - kFirstItemTag);
}

std::shared_ptr<sys::NavigationController> HomeManagerView::rootNavigator() {
    return AppDelegate::currentRootNavigator();
}

void HomeManagerView::onClickItemAtIndex(std::int64_t index) {
    const std::vector<std::string> names = subViewControllerNames();
    if (static_cast<std::uint64_t>(index) >= names.size()) return;
    const std::string& tabClass = names[static_cast<std::size_t>(index)];
    // A tab whose screen class is not part of the program yet behaves like a missing tab.
    if (!sys::ClassRegistry::isRegistered(tabClass)) return;
    const auto navigator = rootNavigator();
    if (!navigator) return;
    if (const auto top = navigator->topViewController();
        top && sys::ClassRegistry::isKindOf(*top, tabClass)) {
        return;
    }

    refreshIconAtIndex(index);
    if (redCircle_->tag() == index) {
        redCircle_->setHidden(true);
        redCircle_->setTag(kClearedDotTag);
    }

    for (const auto& screen : std::vector(navigator->viewControllers())) {
        if (sys::ClassRegistry::isKindOf(*screen, tabClass)) {
            navigator->popToViewController(screen, false);
            return;
        }
    }
    if (sys::ClassRegistry::isKindOf(tabClass, kHomeScreenClass)) {
        navigator->popToRootViewControllerAnimated(false);
        return;
    }
    if (auto screen = sys::ClassRegistry::create<sys::ViewController>(tabClass)) {
        navigator->pushViewController(std::move(screen), false);
    }
}

void HomeManagerView::showNewMessageAtIndex(std::uint64_t index) {
    if (index >= itemArray_.size()) return;
    const sys::Point centre = itemArray_[index]->center();
    redCircle_->setCenter({centre.x + 15, centre.y - 10});
    redCircle_->setHidden(false);
    redCircle_->setTag(static_cast<std::int64_t>(index));
}
