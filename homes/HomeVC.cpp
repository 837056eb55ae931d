#include "homes/HomeVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(HomeVC, TNBaseViewController);

std::vector<std::string> HomeVC::titleArray() {
    return {kNewestTitle, kScenesTitle};
}

ColumnScrollVC::Screens HomeVC::vcArray() {
    Screens pages;
    for (const char* name : {"EssenceListVC", "SceneListVC"}) {
        if (auto page =
                std::dynamic_pointer_cast<sys::ViewController>(GlobalConfig::viewController(name)))
            pages.push_back(std::move(page));
    }
    return pages;
}

void HomeVC::titleViewSelectedIndex(std::int64_t index) {
    if (index == 1) TavikManager::addEventWithID(kScenePageEvent);
}

void HomeVC::viewDidLoad() {
    ColumnScrollVC::viewDidLoad();
    setEnableRightSwipe(false);
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    setBarButtonWithNormalImg(
        *this, "bg_bar_list", "bg_bar_list",
        [weakSelf](sys::Control&) {
            if (const auto self = std::static_pointer_cast<HomeVC>(weakSelf.lock()))
                self->showLeftView();
        },
        1);
}

void HomeVC::viewWillAppear(bool animated) {
    ColumnScrollVC::viewWillAppear(animated);
    if (const auto bar = roleManagerView()) bar->setHidden(false);
}

void HomeVC::viewWillDisappear(bool animated) {
    ColumnScrollVC::viewWillDisappear(animated);
    if (const auto bar = roleManagerView()) bar->setHidden(true);
}

void HomeVC::viewDidLayoutSubviews() {
    ColumnScrollVC::viewDidLayoutSubviews();
    const auto bar = roleManagerView();
    fitPagesAboveTabBar(bar ? bar->managerViewHeight() : 0);
}

std::shared_ptr<HomeManagerView> HomeVC::roleManagerView() const {
    return HomeManagerView::forCurrentRole();
}
