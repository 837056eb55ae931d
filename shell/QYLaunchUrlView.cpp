/*
 * Builds the promotion pop-up and moves it through its life: waiting above its frame, dropping in,
 * and leaving by a tap or by the close button. The views are built once in afterInit(), and the
 * handlers and delayed steps hold the pop-up weakly, so it can go away while one is pending. The
 * session is checked when the delay ends, just before the drop. Closing fades the view and then
 * removes it, while opening the page removes it at once.
 */
#include "shell/QYLaunchUrlView.h"

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "rewards/ShareModel.h"
#include "shell/AppDelegate.h"
#include "shell/QYStatisticManager.h"
#include "shell/QYWebShareVC.h"
#include "ui/UIView_Frame.h"

// With a frame at y 0 and a height of 568 the view starts at y -568, so its lower edge touches the
// top of the frame. drop() later brings y to 0.
QYLaunchUrlView::QYLaunchUrlView(sys::Rect frame, std::string imageUrl,
                                 std::shared_ptr<ShareModel> shareModel)
    : View(sys::Rect{frame.x(), frame.y() - frame.height(), frame.width(), frame.height()}),
      imageUrl_(std::move(imageUrl)),
      shareModel_(std::move(shareModel)) {}

// The views are built here and not in the constructor, because weak_from_this() is still empty
// there and the tap and close handlers would never find their view.
void QYLaunchUrlView::afterInit() {
    View::afterInit();
    createAnimationView();
}

void QYLaunchUrlView::createAnimationView() {
    const sys::Rect bounds = this->bounds();
    // Added first, so the dimming layer lies beneath the card. It stays clear until drop() has
    // finished.
    alphaView_ = std::make_shared<sys::View>(bounds);
    alphaView_->setBackgroundColor(sys::Color::black());
    alphaView_->setAlpha(0);
    addSubview(alphaView_);

    animationView_ = std::make_shared<sys::View>(sys::Rect{0, 0, kCardWidth, kCardHeight});
    animationView_->setCenter({width(*this) / 2, height(*this) / 2});
    addSubview(animationView_);

    auto frameImage = std::make_shared<sys::ImageView>(sys::Image::named("bg_share"));
    frameImage->setCenter({kCardWidth / 2, kCardHeight / 2});
    animationView_->addSubview(frameImage);

    picture_ = std::make_shared<sys::ImageView>(frameImage->frame());
    picture_->layer().borderColor = sys::Color::whiteColor();
    picture_->layer().borderWidth = 1;
    picture_->layer().cornerRadius = 5;
    // An aspect-fill picture can be larger than its view; clipping keeps it inside the border and
    // the rounded corners.
    picture_->setClipsToBounds(true);
    picture_->setContentMode(sys::ContentMode::ScaleAspectFill);
    picture_->setAccessibilityIdentifier(kPictureIdentifier);
    sys::setShowActivityIndicatorView(picture_, true);
    sys::setImageWithURL(picture_, imageUrl_);
    picture_->setUserInteractionEnabled(true);
    // The pop-up owns the picture and the button, which own their handlers. A strong pointer in a
    // handler would close that circle and keep the pop-up alive after its removal.
    const std::weak_ptr<sys::View> weak = weak_from_this();
    picture_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weak](sys::GestureRecognizer& tap) {
            if (tap.state() != sys::GestureRecognizerState::Ended) return;
            if (const auto self = std::static_pointer_cast<QYLaunchUrlView>(weak.lock()))
                self->pushToWebView();
        }));
    animationView_->addSubview(picture_);

    auto closeButton = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    const auto closeImage = sys::Image::named("btn_close_blue");
    closeButton->setImage(closeImage, sys::ControlState::Normal);
    closeButton->setImage(closeImage, sys::ControlState::Highlighted);
    closeButton->sizeToFit();
    // Centred on the corner of the frame image, so half of the button stands out to the right and
    // half above.
    closeButton->setCenter({right(*frameImage), top(*frameImage)});
    closeButton->setAccessibilityIdentifier(kCloseIdentifier);
    closeButton->addAction(sys::ControlEvent::TouchUpInside, [weak](sys::Control&) {
        if (const auto self = std::static_pointer_cast<QYLaunchUrlView>(weak.lock())) self->close();
    });
    animationView_->addSubview(closeButton);
}

void QYLaunchUrlView::showLaunchViewWithDelay(double delay, const Session& session) {
    // Until the delay has passed the pop-up stays above the screen, where it takes no touches.
    // The promotion came with a reply to a request of that session: once the session has
    // ended, it leaves unseen instead of dropping on whoever is signed in then.
    const std::weak_ptr<sys::View> weak = weak_from_this();
    postAfterLasting(LastingStep::ViewTakesItselfAway, delay, [weak, session] {
        const auto self = std::static_pointer_cast<QYLaunchUrlView>(weak.lock());
        // Nothing is left to move if the pop-up has been released during the delay.
        if (!self) return;
        if (!session.stands()) return self->removeFromSuperview();
        self->drop();
    });
}

// The background is dimmed to 0.2 in the completion, so it darkens after the card has landed and
// not on the way down.
void QYLaunchUrlView::drop() {
    const std::weak_ptr<sys::View> weak = weak_from_this();
    sys::Animation::animateWithSpring(
        kDropDuration, 0, 0.8, 1.0, sys::AnimationOptionNone, [this] { setY(*this, 0); },
        inSession([weak](bool) {
            if (const auto view = std::static_pointer_cast<QYLaunchUrlView>(weak.lock()))
                view->alphaView_->setAlpha(0.2);
        }));
}

// The view stays in the window for the 0.3 seconds of the fade; the completion takes it out.
void QYLaunchUrlView::close() {
    const std::weak_ptr<sys::View> weak = weak_from_this();
    sys::Animation::animate(
        kCloseDuration, [this] { setAlpha(0); }, inSession([weak](bool) {
            if (const auto self = weak.lock()) self->removeFromSuperview();
        }));
}

void QYLaunchUrlView::pushToWebView() {
    // Removal may drop the last other owner of this view, and the model is still read afterwards,
    // so it holds itself until the end of the method.
    const auto keep = shared_from_this();
    removeFromSuperview();
    // Without a model the link is empty; the page is still pushed and the click still reported,
    // with an empty url.
    const std::string link = shareModel_ ? shareModel_->linkUrl() : std::string();
    auto page = sys::ViewController::make<QYWebShareVC>(link);
    page->setModel(shareModel_);
    AppDelegate::pushOnRootNavigator(page);
    QYStatisticManager::requestToSubmitStatisticDataWithPath(kClickEvent,
                                                             sys::Dictionary{{"url", link}});
}
