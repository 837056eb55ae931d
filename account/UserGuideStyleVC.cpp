/*
 * Runs the style picking screen from its first load to the saved choice. Taps flip isSelected on
 * the list's model items, which are the one place the picks are kept, so selectedItemsID reads
 * them back from there. onConfirmButtonClicked joins those ids and posts them, and UserCenter has
 * to accept the reply before saved() moves on. Whether block_ is set decides the way back, the
 * analytics event and what follows a save.
 */
#include "account/UserGuideStyleVC.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserGuideStyleCell.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/HttpRequestEngine.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"

SYS_REGISTER_CLASS(UserGuideStyleVC, TNBaseCollectionViewController);

UserGuideStyleVC::UserGuideStyleVC() {
    // The cell class goes in as a string, the same name its own file registers, so renaming the
    // class means changing both.
    setCellName("UserGuideStyleCell");
    setModelName("UserStyleListModel");
}

void UserGuideStyleVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    // The buttons are settled once, here. A setBlock after loading would change what a save does
    // but leave the back button as it was.
    if (block_) {
        const std::weak_ptr<UserGuideStyleVC> weakSelf = sys::sharedFrom(this);
        auto back = sys::Button::withType(sys::ButtonType::Custom);
        back->setImage(sys::Image::named("back_black"));
        back->setFrame({0, 0, 44, 44});
        back->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->navback();
        });
        navigationItem()->setLeftBarButtonItem(std::make_shared<sys::BarButtonItem>(back));
    } else {
        navigationItem()->setHidesBackButton(true);
    }
    setSupportPullDown(true);
    requestData(0);
    initializeView();
    initializeData();
}

void UserGuideStyleVC::viewWillAppear(bool animated) {
    TNBaseCollectionViewController::viewWillAppear(animated);
    if (!block_) sys::Analytics::shared().event(appearEvent());
}

void UserGuideStyleVC::initializeView() {
    setTitle(screenTitle());
    const sys::ViewPtr root = view();
    const sys::Rect bounds = root->bounds();
    auto bar = std::make_shared<sys::View>(
        sys::Rect{0, bounds.height() - kBarHeight, bounds.width(), kBarHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    bar->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    auto confirm = sys::Button::withType(sys::ButtonType::Custom);
    // The inset of 10 on each side turns the 60 high bar into a 40 high button.
    confirm->setFrame(bar->bounds().insetBy(10, 10));
    confirm->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    confirm->setBackgroundColor(sys::Color::black());
    confirm->setTitle("确定");
    confirm->setTitleColor(sys::Color::whiteColor());
    const std::weak_ptr<UserGuideStyleVC> weakSelf = sys::sharedFrom(this);
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onConfirmButtonClicked();
    });
    bar->addSubview(confirm);
    root->addSubview(bar);
    sys::Rect grid = collectionView()->frame();
    // The grid ends where the bar starts, so the last row is not hidden behind it: 568 high bounds
    // leave it 508.
    grid.size.height = bounds.height() - kBarHeight;
    collectionView()->setFrame(grid);
}

std::optional<HttpRequestTask> UserGuideStyleVC::makeRequestTaskWithType(std::int64_t) {
    HttpRequestTask task;
    task.requestUrl = kListPath;
    task.observer = weak_from_this();
    return task;
}

void UserGuideStyleVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    // A 320 wide grid has 300 between the side insets: room for three 95 wide tiles (285) but not
    // for a fourth (380).
    layout.setSectionInset({10, 10, 10, 10});
    layout.setMinimumInteritemSpacing(0);
    layout.setMinimumLineSpacing(8);
    layout.setItemSize(UserGuideStyleCell::cellSize());
}

void UserGuideStyleVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>&,
                                                             const sys::IndexPath& indexPath) {
    const auto& items = collectionViewModel()->modelItemArray();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items.size()) return;
    const auto style = std::dynamic_pointer_cast<StyleModelItem>(items[indexPath.row]);
    if (!style) return;
    // Unpicking is tried before the limit, so with three picks made a tap can still take one away.
    if (style->isSelected()) {
        style->setIsSelected(false);
    } else if (selectedItemsID().size() >= kMostPicks) {
        GlobalConfig::showAlertViewWithMessage(kTooMany, 0);
        return;
    } else {
        style->setIsSelected(true);
    }
    // The tap changed only the model item; the reload makes the tiles draw their check marks
    // again.
    reloadData();
}

void UserGuideStyleVC::navback() {
    if (block_) TNBaseCollectionViewController::navback();
}

std::vector<std::string> UserGuideStyleVC::selectedItemsID() const {
    std::vector<std::string> ids;
    for (const auto& item : collectionViewModel()->modelItemArray()) {
        const auto style = std::dynamic_pointer_cast<StyleModelItem>(item);
        if (style && style->isSelected()) ids.push_back(style->id());
    }
    return ids;
}

void UserGuideStyleVC::onConfirmButtonClicked() {
    const auto ids = selectedItemsID();
    if (ids.empty()) {
        GlobalConfig::showAlertViewWithMessage(nothingPickedMessage(), 0);
        return;
    }
    std::string kid;
    // The comma goes in only once kid has text: "3" and "7" give "3,7".
    for (const auto& id : ids) kid += (kid.empty() ? "" : ",") + id;
    // kid can be empty although ids is not, when the one picked style has an empty id; nothing is
    // sent then.
    if (!UserCenter::hasLogin() || kid.empty()) return;

    startloading();
    // Made before the request goes out, because the reply may come after the screen has gone: both
    // handlers ask owner() before touching it. block_ is copied into the success handler for the
    // same reason, as the member cannot be read without its screen.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kSavePath, HttpRequestEngine::kPost, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}, {"kid", kid}}),
        shared_from_this(),
        [scope, block = block_](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // The service holds the styles now: so does the signed-in user, screen or not.
            // A reply about somebody else saved nothing of his: the save failed, and he may
            // confirm again.
            if (!UserCenter::sharedInstance().saveUserOfReply(
                    TNDataWrapper::dataWrapperWithObject(reply), scope.session())) {
                if (const auto self = scope.owner()) self->endLoading();
                GlobalConfig::showAlertViewWithMessage(HttpRequestEngine::kLoadFailedText, 0);
                return;
            }
            if (const auto self = scope.owner()) {
                self->saved();
            } else if (block) {
                // He left the screen: the opener's row still shows what was saved.
                block(nullptr);
            }
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (const auto self = scope.owner()) self->endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void UserGuideStyleVC::saved() {
    endLoading();
    if (block_) {
        // The block is the opener's code and may drop the last reference to this screen; keepAlive
        // holds it until the pop below is done.
        const auto keepAlive = shared_from_this();
        block_(nullptr);
        if (const auto navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        return;
    }
    moveOnboardingOn();
}
