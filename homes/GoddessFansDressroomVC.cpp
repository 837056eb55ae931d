/*
 * Lists the goods a fan liked on top of the general goods list, adding his id to each page
 * request. The id has to be set before the first request goes out. When a page arrives and the
 * list is still empty, a hint is laid over the root navigator's view.
 */
#include "homes/GoddessFansDressroomVC.h"

#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/QYIntroView.h"
#include "ui/TNListModel.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UIView_Frame.h"

SYS_REGISTER_CLASS(GoddessFansDressroomVC, GoodsDisplayListVC);

void GoddessFansDressroomVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    initializeView();
}

void GoddessFansDressroomVC::initializeView() {
    setTitle(kTitle);
    // The button's callback holds the page weakly, as a strong pointer would let the page keep
    // itself alive through its own button.
    const std::weak_ptr<GoddessFansDressroomVC> weakSelf =
        std::static_pointer_cast<GoddessFansDressroomVC>(sys::sharedFrom(this));
    setBarButtonWithNormalImg(
        *this, "icon_user", "icon_user",
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickUser();
        },
        2);
}

void GoddessFansDressroomVC::onClickUser() {
    const auto navigation = navigationController();
    // Without an id there is no profile to open, and without a navigator nowhere to push it.
    if (uid_.empty() || !navigation) return;
    navigation->pushViewController(UserProfileVC::pageOfUser(uid_, false), true);
}

std::optional<HttpRequestTask> GoddessFansDressroomVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, {{"uid", GlobalConfig::convertToString(sys::Value(uid_))}});
}

void GoddessFansDressroomVC::TNBaseTableViewControllerRequestSuccess() {
    const auto model = pageListModel();
    // Looks at the whole list, not just the latest page.
    if (model && model->modelItemArray().empty()) showIntrorAddView();
}

void GoddessFansDressroomVC::showIntrorAddView() {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    auto overlay = sys::Object::make<QYIntroView>(navigator->view()->bounds());
    auto picture = std::make_shared<sys::ImageView>(sys::Image::named("intro_dr_add02"));
    // Puts the picture's right edge 30 from the overlay's: with a width of 320 and a picture 100
    // wide, the centre is at 240 and the edge at 290.
    picture->setCenter({width(*overlay) - width(*picture) / 2 - 30, 100});
    overlay->addSubview(picture);
    auto hint = std::make_shared<sys::Label>(sys::Rect{});
    hint->setBackgroundColor(sys::Color::clear());
    hint->setFont(sys::Font::system(14));
    hint->setTextColor(sys::Color::whiteColor());
    hint->setNumberOfLines(2);
    hint->setText(kEmptyHint);
    // Sized after the font, line count and text are set, since the size depends on them.
    hint->sizeToFit();
    setOrigin(*hint, {left(*picture), bottom(*picture)});
    overlay->addSubview(hint);
    navigator->view()->addSubview(overlay);
}
