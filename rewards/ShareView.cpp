/*
 * Builds the share panel once, then moves it by animation and reports what was tapped. The factory
 * constructs the view, lays out all its subviews and only then puts it on the key window; the
 * caller slides the sheet in afterwards. A tile tap, the cancel button and a touch elsewhere all
 * go through the same hide, and the tile tap alone also runs the caller's block. One flag holds
 * the latest wish to show or hide, and the end of each slide reads it to decide whether the panel
 * leaves its superview.
 */
#include "rewards/ShareView.h"

#include "account/SessionSteps.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "rewards/SVShare.h"
#include "ui/UIImage_Additional.h"
#include "ui/UIView_ScreenShot.h"

namespace {

constexpr double kTargetSize = 64;
constexpr double kIconSize = 32;
// The icon spans 7 to 39 in a 64-point tile, and the title's bottom inset ends the text at 57,
// which leaves 18 points for the 12-point title.
constexpr double kIconTop = 7;
constexpr double kTitleBottom = 7;
constexpr const char* kTextPicture = "share_award_hint";
constexpr double kTextGap = 12;

}  // namespace

std::shared_ptr<ShareView> ShareView::create(sys::Rect frame, const sys::ViewPtr& superView,
                                             ShareBlock shareBlock) {
    (void)superView;
    // The panel covers the whole key window, whatever part of it the given frame describes.
    const auto window = sys::Application::shared().keyWindow();
    // The view must be owned by a shared_ptr before build() runs, because the button actions made
    // there take weak_from_this(), which would be empty inside the constructor.
    auto panel =
        sys::View::make<ShareView>(window ? window->bounds() : frame, std::move(shareBlock));
    // Building comes before addSubview so that the snapshot of the window does not contain the
    // panel itself.
    panel->build();
    if (window) window->addSubview(panel);
    return panel;
}

ShareView::ShareView(sys::Rect frame, ShareBlock shareBlock)
    : BaseView(frame), shareBlock_(std::move(shareBlock)) {}

void ShareView::build() {
    const sys::Rect bounds = this->bounds();
    // The blurred picture is of the whole key window, whichever view the caller shares from.
    background_ = std::make_shared<sys::ImageView>(bounds);
    // Without a key window or a snapshot the image view stays empty and only the panel's
    // translucent black background dims what lies behind.
    if (const auto window = sys::Application::shared().keyWindow()) {
        if (const auto snapshot = screenShotForBlur(*window)) {
            background_->setImage(
                blurredImageWithRadius(*snapshot, 6, sys::Color::white(0, 0.2), 1.0, nullptr));
        }
    }
    setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.2));
    addSubview(background_);

    // The sheet starts with its top edge on the panel's bottom edge, so nothing of its own ground
    // shows until shareViewShow(true, ...) moves it up.
    sheet_ =
        std::make_shared<sys::View>(sys::Rect{0, bounds.height(), bounds.width(), kSheetHeight});
    sheet_->setBackgroundColor(sys::Color::whiteColor());
    addSubview(sheet_);

    auto title = std::make_shared<sys::Label>(sys::Rect{0, 12, bounds.width(), 20});
    title->setText("分享到");
    title->setFont(sys::Font::system(15));
    title->setTextAlignment(sys::TextAlignment::Center);
    sheet_->addSubview(title);

    // Four tiles and five equal gaps fill the width: at 320 the gap is (320 - 256) / 5 = 12.8 and
    // the tiles start at 12.8, 89.6, 166.4 and 243.2. Below a width of 256 the gap turns negative
    // and the tiles overlap.
    const double gap = (bounds.width() - 4 * kTargetSize) / 5;
    const struct {
        Target target;
        std::int64_t tag;
    } targets[] = {{{"微信好友", "share_wechat"}, kWeChatFriendsTag},
                   {{"朋友圈", "share_moments"}, kWeChatMomentsTag}};
    double x = gap;
    for (const auto& [target, tag] : targets) {
        sheet_->addSubview(targetButton(target, tag, {x, 48, kTargetSize, kTargetSize}));
        x += kTargetSize + gap;
    }
    // The loop has left x at the third slot. The button sits in a wrapper view that callers can
    // reach, so its own frame starts at 0, 0 within that wrapper.
    qqzoneView_ = std::make_shared<sys::View>(sys::Rect{x, 48, kTargetSize, kTargetSize});
    qqzoneView_->addSubview(
        targetButton({"QQ空间", "share_qzone"}, kQZoneTag, {0, 0, kTargetSize, kTargetSize}));
    sheet_->addSubview(qqzoneView_);
    x += kTargetSize + gap;
    // The fourth slot is fixed here, so hiding this wrapper leaves its place empty and does not
    // spread out the other three.
    downloadView_ = std::make_shared<sys::View>(sys::Rect{x, 48, kTargetSize, kTargetSize});
    downloadView_->addSubview(targetButton({"保存图片", "share_save"}, kSavePictureTag,
                                           {0, 0, kTargetSize, kTargetSize}));
    sheet_->addSubview(downloadView_);

    // Above the sheet's top edge, centred; it takes no touches, so a tap there closes the panel
    // as any tap outside the targets does.
    textIV_ = std::make_shared<sys::ImageView>(sys::Image::named(kTextPicture));
    const sys::Size picture = textIV_->frame().size;
    // The negative y is relative to the sheet: a picture 200 by 50 on a 320-wide panel lands at x
    // 60, y -62, with its lower edge 12 points above the sheet.
    textIV_->setFrame({(bounds.width() - picture.width) / 2, -picture.height - kTextGap,
                       picture.width, picture.height});
    textIV_->setUserInteractionEnabled(false);
    textIV_->setHidden(true);
    sheet_->addSubview(textIV_);

    auto cancel =
        std::make_shared<sys::Button>(sys::Rect{0, kSheetHeight - 50, bounds.width(), 50});
    cancel->setTitle("取消");
    cancel->setTitleColor(sys::Color::white(0.3));
    // The panel owns the sheet, which owns this button, so a strong capture in the action would
    // form a cycle and keep the panel alive for good.
    const std::weak_ptr<sys::View> weak = weak_from_this();
    cancel->addAction(sys::ControlEvent::TouchUpInside, [weak](sys::Control&) {
        if (const auto self = std::static_pointer_cast<ShareView>(weak.lock())) {
            self->shareViewShow(false, true);
        }
    });
    sheet_->addSubview(cancel);
}

std::shared_ptr<sys::Button> ShareView::targetButton(Target target, std::int64_t tag,
                                                     sys::Rect frame) {
    auto button = std::make_shared<sys::Button>(frame);
    // The icon above, the title at the foot of the tile.
    auto icon = std::make_shared<sys::ImageView>(sys::Image::named(target.icon));
    icon->setFrame({(frame.width() - kIconSize) / 2, kIconTop, kIconSize, kIconSize});
    button->addSubview(icon);
    button->setTitle(target.title);
    button->setContentVerticalAlignment(sys::ControlContentVerticalAlignment::Bottom);
    button->setContentEdgeInsets({0, 0, kTitleBottom, 0});
    button->titleLabel()->setFont(sys::Font::system(12));
    button->setTitleColor(sys::Color::white(0.2));
    button->setBackgroundColor(sys::Color::rgb255(240, 240, 240));
    button->layer().cornerRadius = 8;
    // The tag lets viewWithTag find the button; the action carries its own copy of the number and
    // does not read it back from the button.
    button->setTag(tag);
    const std::weak_ptr<sys::View> weak = weak_from_this();
    button->addAction(sys::ControlEvent::TouchUpInside, [weak, tag](sys::Control&) {
        if (const auto self = std::static_pointer_cast<ShareView>(weak.lock())) self->choose(tag);
    });
    return button;
}

// Hides first, so the block already finds the sheet's frame at its hidden position, although the
// slide may still be running. The local shared_ptr keeps the panel alive until the block returns,
// even if the block drops the caller's last reference. With an empty block the tap just closes the
// panel.
void ShareView::choose(std::int64_t tag) {
    const auto keep = shared_from_this();
    shareViewShow(false, true);
    if (shareBlock_) shareBlock_(tag);
}

void ShareView::shareViewShow(bool show, bool animated) {
    // Set before the animation starts, so that the completion of an earlier, interrupted slide
    // already sees the newest wish.
    showing_ = show;
    const sys::Rect bounds = this->bounds();
    // On a panel 568 high the shown sheet sits at 568 - 210 = 358 and the hidden one at 568.
    const double y = show ? bounds.height() - kSheetHeight : bounds.height();
    const std::weak_ptr<sys::View> weak = weak_from_this();
    sys::Animation::animate(
        animated ? kSlideDuration : 0,
        [this, y] {
            const sys::Rect frame = sheet_->frame();
            sheet_->setFrame({frame.x(), y, frame.width(), frame.height()});
        },
        inSession([weak](bool) {
            // A hide cut short still takes the panel away, unless it is being shown again.
            const auto self = std::static_pointer_cast<ShareView>(weak.lock());
            // After a hide followed at once by a show, the hide's completion finds showing_ true
            // and leaves the panel in place. A panel that is already gone gives a null self.
            if (self && !self->showing_) self->removeFromSuperview();
        }));
}

// Closes without running the block, so the caller hears of no tag when the user dismisses the
// panel.
void ShareView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    // The blurred area and the sheet's own ground close the panel; the buttons take their taps.
    shareViewShow(false, true);
}

// The save-picture tag 106 falls through to WeChat friends just as 101 does, so a caller has to
// handle saving before it asks for a share type.
std::int64_t ShareView::shareTypeOfTag(std::int64_t tag) {
    if (tag == kWeChatMomentsTag) return SVShare::kShareTypeWeixiTimeline;
    if (tag == kQZoneTag) return SVShare::kShareTypeQQSpace;
    return SVShare::kShareTypeWeixiSession;
}
