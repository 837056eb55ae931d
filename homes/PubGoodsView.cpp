/*
 * Builds the publishing pop-up in code, checks with the service which choice is open and passes
 * the tapped choice on. The builder is registered under the nib name before afterInit loads it,
 * finds the parts by tag and wires the two buttons. On a showing, viewWillApper clears the dimming
 * and sends the check, and viewDidApper fades the dimming in. The reply reaches showUnlocked,
 * which alone restyles the goods set button after the build. A tap tells the delegate and then
 * hides the pop-up.
 */
#include "homes/PubGoodsView.h"

#include "account/ReplyScope.h"

#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"

namespace {

// These tags tie the views made in buildPubGoods to the lookups in afterInit, so a view without
// its tag is not found there.
enum PubTag : std::int64_t { kAlpha = 1, kCard = 2, kGoodses = 3, kGoods = 4 };
// Holds both choices: the first spans 24 to 68, the second 80 to 124, which leaves 16 below.
constexpr double kCardHeight = 140;
constexpr double kDimmed = 0.5;
constexpr double kDimDuration = 0.2;

std::shared_ptr<sys::Button> pubChoice(double y, double width, const char* title,
                                       std::int64_t tag) {
    // Leaves a margin of 20 on both sides: a width of 320 gives a button 280 wide.
    auto button = std::make_shared<sys::Button>(sys::Rect{20, y, width - 40, 44});
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(sys::Color::whiteColor());
    button->layer().cornerRadius = 4;
    return button;
}

// The dimming layer over the whole screen with the card of the two choices at its top.
std::vector<sys::ViewPtr> buildPubGoods(sys::Object*) {
    constexpr double kPubWidth = 320;
    auto root = std::make_shared<sys::View>(sys::Rect{0, 0, kPubWidth, 568});
    auto alpha = std::make_shared<sys::Label>(root->bounds());
    alpha->setTag(kAlpha);
    alpha->setBackgroundColor(sys::Color::black());
    // Starts transparent, since viewDidApper fades it up to kDimmed.
    alpha->setAlpha(0);
    alpha->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    root->addSubview(alpha);
    auto card = std::make_shared<sys::View>(sys::Rect{0, 0, kPubWidth, kCardHeight});
    card->setTag(kCard);
    card->setBackgroundColor(sys::Color::whiteColor());
    card->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    auto goodses = pubChoice(24, kPubWidth, PubGoodsView::kLockedTitle, kGoodses);
    goodses->setBackgroundColor(sys::Color::rgb255(214, 214, 214));
    // Locked until a check says she is a stylist: a check on its way or failed unlocks nothing.
    goodses->setEnabled(false);
    card->addSubview(goodses);
    auto goods = pubChoice(80, kPubWidth, "发布单品", kGoods);
    goods->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    card->addSubview(goods);
    root->addSubview(card);
    return {root};
}

// The initialiser exists for its side effect: it registers the builder during static
// initialisation, and the comma expression gives the constant its value.
[[maybe_unused]] const bool pubGoodsNibRegistered =
    (sys::Nib::registerBuilder(PubGoodsView::kNibName, buildPubGoods), true);

}  // namespace

PubGoodsView::PubGoodsView(sys::Rect frame) : QYAnimationView(frame) {}

void PubGoodsView::afterInit() {
    QYAnimationView::afterInit();
    // Without a root the weak members stay empty, which is why the other methods check each view
    // before using it.
    const sys::ViewPtr root = sys::Nib::loadFilling(kNibName, *this);
    if (!root) return;
    displayView_ = root->viewWithTag(kCard);
    alphaView_ = std::dynamic_pointer_cast<sys::Label>(root->viewWithTag(kAlpha));
    const auto goodses = std::dynamic_pointer_cast<sys::Button>(root->viewWithTag(kGoodses));
    const auto goods = std::dynamic_pointer_cast<sys::Button>(root->viewWithTag(kGoods));
    pubGoodsesButton_ = goodses;
    pubGoodsButton_ = goods;
    // The button's action holds the pop-up weakly, because the pop-up's own view tree holds the
    // button and a strong pointer would close a cycle.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    const auto connect = [&](const std::shared_ptr<sys::Button>& button,
                             void (PubGoodsView::*action)()) {
        // The casts above give null for a missing tag or another view type, and such a button is
        // left unwired.
        if (!button) return;
        button->addAction(sys::ControlEvent::TouchUpInside, [weakSelf, action](sys::Control&) {
            if (const auto self = std::static_pointer_cast<PubGoodsView>(weakSelf.lock()))
                ((*self).*action)();
        });
    };
    connect(goodses, &PubGoodsView::onClickFromSystem);
    connect(goods, &PubGoodsView::onClickFromCollection);
}

// The check goes out before the pop-up is on screen, so until the reply comes the button keeps its
// earlier look.
void PubGoodsView::viewWillApper(bool) {
    if (const auto alpha = alphaView()) alpha->setAlpha(0);
    requestData();
}

void PubGoodsView::viewDidApper(bool) {
    const auto alpha = alphaView();
    if (!alpha) return;
    alpha->setAlpha(0);
    // Undoes the hiding by viewWillDisapper; without this a second showing would fade in a hidden
    // layer.
    alpha->setHidden(false);
    sys::Animation::animate(kDimDuration, [alpha] { alpha->setAlpha(kDimmed); });
}

void PubGoodsView::viewWillDisapper(bool) {
    if (const auto alpha = alphaView()) alpha->setHidden(true);
}

void PubGoodsView::requestData() {
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCheckPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({}), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // The reply can come after the pop-up is gone, so it is dropped when the scope gives
            // no owner.
            const auto self = scope.owner();
            if (!self) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            // The status is compared as text, and anything but "1" counts as locked.
            const bool unlocked = data.getStringForKey("status") == "1";
            if (unlocked) self->point_ = data.getStringForKey("point");
            self->showUnlocked(unlocked);
        },
        // The pubChoice keeps the look of the last check.
        [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
}

// Sets colour, enabled state and title together, so the look and what a tap can do stay in step.
// The title is set for the highlighted state too, so pressing does not change the text.
void PubGoodsView::showUnlocked(bool unlocked) {
    const auto button = pubGoodsesButton();
    if (!button) return;
    button->setBackgroundColor(unlocked ? sys::Color::rgb255(93, 215, 255)
                                        : sys::Color::rgb255(214, 214, 214));
    button->setEnabled(unlocked);
    const char* title = unlocked ? kUnlockedTitle : kLockedTitle;
    button->setTitle(title);
    button->setTitle(title, sys::ControlState::Highlighted);
}

void PubGoodsView::onClickFromSystem() {
    // The delegate hears the choice before the hiding starts, and the pop-up hides even when no
    // delegate is left.
    if (const auto target = delegate()) target->pubGoodsViewSystemSelected();
    viewShow(false, true);
}

void PubGoodsView::onClickFromCollection() {
    if (const auto target = delegate()) target->pubGoodsViewCollectionSelected();
    viewShow(false, true);
}
