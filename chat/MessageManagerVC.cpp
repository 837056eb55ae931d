/*
 * Hosts two chat pages behind titles, the message list first and the groups second, with a
 * navigation bar button that acts on the first page alone. viewDidLoad has MsgListVC make the
 * button; its tap comes back to onClickReads, which passes it on to the front child. A change of
 * title shows or hides the button, and each layout pass refits the pages above the tab bar.
 */
#include "chat/MessageManagerVC.h"

#include "chat/MsgListVC.h"
#include "homes/HomeManagerView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(MessageManagerVC, ColumnScrollVC);

std::vector<std::string> MessageManagerVC::titleArray() {
    return {"消息", "分组"};
}

ColumnScrollVC::Screens MessageManagerVC::vcArray() {
    Screens screens;
    for (const char* name : {"MsgListVC", "MessageGroupListVC"}) {
        // A name that gives no view controller is left out, so the result can hold fewer than two
        // pages.
        if (auto screen = std::dynamic_pointer_cast<sys::ViewController>(
                GlobalConfig::viewController(name))) {
            screens.push_back(std::move(screen));
        }
    }
    return screens;
}

void MessageManagerVC::viewDidLoad() {
    ColumnScrollVC::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
    setEnableRightSwipe(false);
    scrollView()->setScrollEnabled(false);
    // The button's closure holds the screen weakly, because the screen owns the button and a
    // strong pointer would keep both alive.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    rightNavButton_ = MsgListVC::setReadAllButton(*this, [weakSelf] {
        if (auto self = std::static_pointer_cast<MessageManagerVC>(weakSelf.lock())) {
            self->onClickReads();
        }
    });
}

void MessageManagerVC::onClickReads() {
    if (children().empty()) return;
    if (const auto list = std::dynamic_pointer_cast<MsgListVC>(children().front())) {
        list->onClickReads();
    }
}

void MessageManagerVC::titleViewSelectedIndex(std::int64_t index) {
    // Until viewDidLoad has made the button, a title change does nothing and logs no event.
    if (!rightNavButton_) return;
    if (const auto button = rightNavButton_->customView()) button->setHidden(index != 0);
    if (index != 0) TavikManager::addEventWithID(kGroupTabEvent);
}

void MessageManagerVC::viewDidLayoutSubviews() {
    ColumnScrollVC::viewDidLayoutSubviews();
    const auto bar = HomeManagerView::forCurrentRole();
    fitPagesAboveTabBar(bar ? bar->managerViewHeight() : 0);
}
