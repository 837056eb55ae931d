/*
 * Shows a short message on a background that fits the text and hugs the right edge. The
 * constructor creates both subviews, so a later message just resizes and moves them.
 */
#include "ui/QYStatusBarView.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/UIView_Frame.h"

QYStatusBarView::QYStatusBarView(sys::Rect frame) : sys::View(frame) {
    setBackgroundColor(sys::Color::clear());
    setupView();
}

void QYStatusBarView::setupView() {
    imageView_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, 0, 20});
    setCenterY(*imageView_, height(*this) / 2);
    addSubview(imageView_);

    notiLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    notiLabel_->setFont(sys::Font::system(12));
    notiLabel_->setTextColor(sys::Color::whiteColor());
    addSubview(notiLabel_);
}

void QYStatusBarView::refreshViewWithMessage(const std::optional<std::string>& message) {
    message_ = message;
    // The label keeps its old frame too; its text is all that goes.
    if (!message || message->empty()) {
        notiLabel_->setText("");
        return;
    }
    notiLabel_->setText(*message);
    // The label is measured first because the rest derives from it: text 91 wide in a 320 banner
    // gives a background of 121 at x 199 and a label at x 209.
    notiLabel_->sizeToFit();
    ::setWidth(*imageView_, width(*notiLabel_) + 30);
    setX(*imageView_, width(*this) - width(*imageView_));
    setX(*notiLabel_, x(*imageView_) + 10);
    setCenterY(*notiLabel_, height(*this) / 2);
    if (const auto background = sys::Image::named("bg_noti")) {
        imageView_->setImage(background->resizable({0, 10, 0, 50}));
    }
}

void QYStatusBarView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    if (clickBlock_) clickBlock_();
}
