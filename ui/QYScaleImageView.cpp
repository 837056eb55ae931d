/*
 * Grows a picture from a thumbnail's rectangle to the screen, shrinks it back on a tap and saves
 * it after a long press. The rectangle and hide choice kept at the start decide how a later tap
 * closes the viewer. Gesture handlers and animation completions hold the viewer weakly, so one
 * that runs after it has gone does nothing. The completions and the album's answer also pass
 * through inSession, which ties them to the session that began the work.
 */
#include "ui/QYScaleImageView.h"

#include "account/SessionSteps.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/GlobalConfig.h"
#include "ui/TNActionSheet.h"
#include "ui/TNButtonItem.h"

QYScaleImageView::QYScaleImageView(sys::Rect frame) : sys::ImageView(frame), thumbnailRect_(frame) {
    setUserInteractionEnabled(true);
    setBackgroundColor(sys::Color::clear());
    setContentMode(sys::ContentMode::ScaleAspectFit);
    spinner_ = std::make_shared<sys::ActivityIndicatorView>(sys::Rect{0, 0, 20, 20});
    spinner_->setCenter({frame.width() / 2, frame.height() / 2});
    // All four margins flex, so the spinner stays centred as the view grows: from (30, 30) in a 60
    // by 60 thumbnail to (160, 284) on a 320 by 568 screen.
    spinner_->setAutoresizingMask(
        sys::AutoresizingFlexibleLeftMargin | sys::AutoresizingFlexibleRightMargin |
        sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleBottomMargin);
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);
}

void QYScaleImageView::afterInit() {
    sys::ImageView::afterInit();
    // The recognizers are attached here because weak_from_this yields nothing while the
    // constructor runs. The view holds its recognizers, so a strong capture in their handlers
    // would form a cycle and keep it alive.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    const auto self = [weakSelf] {
        return std::static_pointer_cast<QYScaleImageView>(weakSelf.lock());
    };
    auto press = std::make_shared<sys::LongPressGestureRecognizer>();
    press->addTarget(weakSelf, [self](sys::GestureRecognizer& recognizer) {
        if (const auto viewer = self()) viewer->longPress(recognizer);
    });
    addGestureRecognizer(press);
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(weakSelf, [self](sys::GestureRecognizer& recognizer) {
        if (const auto viewer = self()) viewer->tap(recognizer);
    });
    addGestureRecognizer(tap);
}

void QYScaleImageView::startScaleAnimatingWithRect(sys::Rect rect, bool showAnimated,
                                                   bool hiddenAnimated) {
    // Replaces the constructor's rectangle as the place a closing tap shrinks to.
    thumbnailRect_ = rect;
    showAnimated_ = showAnimated;
    hiddenAnimated_ = hiddenAnimated;
    const sys::Rect screen = sys::Screen::main().bounds();
    if (!showAnimated_) {
        // Setting the bounds changes the size but keeps the centre, and the background stays clear
        // on this path.
        setBounds({0, 0, screen.width(), screen.height()});
        return;
    }
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::Animation::animate(
        kScaleSeconds,
        [this, screen] {
            setFrame({0, 0, screen.width(), screen.height()});
        },
        inSession([weakSelf](bool) {
            // The darkening waits for the completion, so the background stays clear while the
            // picture grows.
            if (const auto self = weakSelf.lock()) {
                self->setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.8));
            }
        }));
}

void QYScaleImageView::tap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    if (!hiddenAnimated_) {
        removeFromSuperview();
        return;
    }
    // Cleared before the shrink starts, so no dark backdrop travels back with the picture.
    setBackgroundColor(sys::Color::clear());
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    sys::Animation::animate(
        kScaleSeconds, [this] { setFrame(thumbnailRect_); }, inSession([weakSelf](bool) {
            if (const auto self = weakSelf.lock()) self->removeFromSuperview();
        }));
}

void QYScaleImageView::longPress(sys::GestureRecognizer& recognizer) {
    // A long press reports several states; acting on Began alone opens one sheet per press, and
    // none without a picture.
    if (!image() || recognizer.state() != sys::GestureRecognizerState::Began) return;
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    auto save = TNButtonItem::itemWithTitle("保存图片", [weakSelf] {
        if (const auto self = std::static_pointer_cast<QYScaleImageView>(weakSelf.lock())) {
            self->saveToAlbum();
        }
    });
    if (auto sheet = TNActionSheet::create(std::nullopt, nullptr, std::move(save),
                                           TNButtonItem::itemWithTitle("取消", nullptr), {})) {
        sheet->show();
    }
}

void QYScaleImageView::saveToAlbum() {
    // Held strongly, unlike in the other callbacks, so the viewer lives until the album answers
    // even if a tap removes it first.
    auto self = std::static_pointer_cast<QYScaleImageView>(shared_from_this());
    sys::PhotoLibrary::shared().saveImage(image(),
                                          inSession([self](std::optional<sys::Error> error) {
                                              self->imageDidFinishSavingWithError(error);
                                          }));
}

void QYScaleImageView::imageDidFinishSavingWithError(const std::optional<sys::Error>& error) {
    GlobalConfig::showAlertViewWithMessage(error ? "保存图片失败" : "图片保存到系统相册", 0);
}

void QYScaleImageView::startLoadingAnimation() {
    spinner_->setHidden(false);
    spinner_->startAnimating();
}

void QYScaleImageView::stopLoadingAnimation() {
    spinner_->stopAnimating();
    spinner_->setHidden(true);
}
