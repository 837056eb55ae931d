/*
 * Carries what the wardrobe panels share: building the sheet, sliding it in and out, sending
 * requests and reporting the outcome once. A derived panel supplies the load and the views, and
 * afterInit runs them in the order it asks for. Closing and saving meet in three pieces of state:
 * shown_, the count of saves on their way, and block_. A close while a save is out leaves the
 * report to that save's answer; otherwise the close reports at once.
 */
#include "wardrobe/PrivateBaseView.h"

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Touch.h"
#include "shell/HttpRequestEngine.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"

PrivateBaseView::PrivateBaseView(sys::Rect frame, std::string uid, PrivateToolCompletion block)
    : BaseView(frame), uid_(std::move(uid)), block_(std::move(block)) {}

// Gender 1 counts as a man. With nobody signed in the answer is false, so the panel is read-only.
bool PrivateBaseView::isMaleOfCurrentUser() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    return user && user->gender() == 1;
}

void PrivateBaseView::afterInit() {
    BaseView::afterInit();
    // By default the load starts before setupView has made any view. A panel whose downloadData
    // touches its views has to return true from buildsViewsFirst.
    if (buildsViewsFirst()) {
        setupView();
        downloadData();
    } else {
        downloadData();
        setupView();
    }
}

PrivateBaseView::Sheet PrivateBaseView::buildSheet(double height, const std::string& title,
                                                   const std::string& confirmTitle,
                                                   std::function<void()> action) {
    const sys::Rect area = bounds();
    auto backdrop = std::make_shared<sys::View>(area);
    backdrop->setBackgroundColor(sys::Color::black());
    backdrop->setAlpha(0.5);
    addSubview(backdrop);

    // The sheet starts with its top on the panel's bottom edge, out of view; viewShow later moves
    // it up by its height. The backdrop was added earlier and so lies beneath it.
    auto sheet = GlobalConfig::createViewWithFrame({0, area.height(), area.width(), height});
    // The flexible top margin keeps the sheet's distance to the bottom edge when the panel's
    // height changes.
    sheet->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
    addSubview(sheet);
    setAnimationView(sheet);
    constexpr unsigned kFlexible = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;
    auto background = std::make_shared<sys::ImageView>(sheet->bounds());
    // Without the picture the sheet is still built, only with an empty background.
    if (const auto image = sys::Image::named(kSheetImage))
        background->setImage(image->resizable({200, 0, 20, 0}));
    background->setAutoresizingMask(kFlexible);
    sheet->addSubview(background);
    auto content = GlobalConfig::createViewWithFrame({0, 10, area.width(), height - 10});
    content->setAutoresizingMask(kFlexible);
    sheet->addSubview(content);

    auto titleLabel = GlobalConfig::createLabelWithFrame({0, 0, area.width(), 60}, title, 18,
                                                         sys::Color::black());
    titleLabel->setAutoresizingMask(sys::AutoresizingFlexibleBottomMargin);
    content->addSubview(titleLabel);
    // Centred, with its lower edge 10 points above the content's end. For a panel 320 wide and a
    // sheet of 300, the content is 290 high and the button sits at x 20, y 240.
    auto button = std::make_shared<sys::Button>(
        sys::Rect{(area.width() - 280) / 2, content->frame().height() - 10 - 40, 280, 40});
    button->setTitle(confirmTitle, sys::ControlState::Normal);
    button->titleLabel()->setFont(sys::Font::system(14));
    button->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
    // The action is called without a check, so callers must pass one that is not empty.
    button->addTarget(weak_from_this(), sys::ControlEvent::TouchUpInside,
                      [action](sys::Control&) { action(); });
    button->setBackgroundColor(sys::Color::black());
    button->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
    content->addSubview(button);
    setConfirmButton(button);
    return {content, titleLabel};
}

void PrivateBaseView::showReadOnlyTitles(const std::shared_ptr<sys::Label>& title,
                                         const std::string& text) {
    if (isMaleOfCurrentUser()) return;
    if (title) title->setText(text);
    if (confirmButton_) {
        // Both states are set, so that a pressed button does not fall back to another caption.
        confirmButton_->setTitle(kCloseTitle, sys::ControlState::Normal);
        confirmButton_->setTitle(kCloseTitle, sys::ControlState::Highlighted);
    }
}

void PrivateBaseView::viewShow(bool show, bool animated) {
    // The move below is relative to the present frame, so a repeated call would shift the sheet
    // twice. shown_ changes before the animation starts, which stops a second call during the
    // slide as well.
    if (show == shown_ || !animationView_) return;
    shown_ = show;
    const double duration = animated ? kSlideDuration : 0;
    const sys::ViewPtr sheet = animationView_;
    sys::Animation::animate(
        duration,
        [sheet, show] {
            sys::Rect frame = sheet->frame();
            // In a panel 568 high, a sheet of 300 goes from y 568 to 268 when shown, and back
            // again when hidden.
            frame.origin.y += show ? -frame.height() : frame.height();
            sheet->setFrame(frame);
        },
        inSession([weakSelf = weak_from_this(), show](bool) {
            // Only a hide takes the panel away, and only after the slide, so that the sheet is
            // seen leaving.
            if (show) return;
            if (const auto self = weakSelf.lock()) self->removeFromSuperview();
        }));
}

void PrivateBaseView::cancle() {
    // A save on its way may still succeed: its answer is what the chat must hear.
    if (!isSaving()) complete(true, sys::Value());
    viewShow(false, true);
}

void PrivateBaseView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty() || !animationView_) return;
    // The sheet's frame is in the panel's coordinates, so the touch is converted to them before
    // the two are compared.
    const sys::Point point = touches.front().locationInView(this);
    if (!animationView_->frame().contains(point)) cancle();
}

void PrivateBaseView::startIndicator() {
    if (const auto& indicator = refreshIndicator()) indicator->startAnimating();
}

void PrivateBaseView::stopIndicator() {
    if (const auto& indicator = refreshIndicator()) indicator->stopAnimating();
}

void PrivateBaseView::setText(sys::Dictionary& params, std::string_view key,
                              const std::string& text) {
    if (!text.empty()) params.set(std::string(key), text);
}

void PrivateBaseView::toastError(const sys::Error& error) {
    GlobalConfig::showAlertViewWithMessage(error.domain, 0);
}

void PrivateBaseView::request(std::string_view path, std::int64_t method, const sys::Value& params,
                              ReplyHandler onSuccess, std::function<void()> onFail) {
    startIndicator();
    // The request holds the panel until its reply has been handled; the engine hands it only to
    // the session that sent it, so the answer goes to the chat of the man who saved it, or
    // nowhere.
    const auto self = std::static_pointer_cast<PrivateBaseView>(shared_from_this());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, method, 0, params, self,
        [self, onSuccess](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // Stopped before the handler runs, so a handler that sends a further request can start
            // the indicator again.
            self->stopIndicator();
            if (onSuccess) onSuccess(reply);
        },
        [self, onFail](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            self->stopIndicator();
            toastError(error);
            if (onFail) onFail();
        });
}

void PrivateBaseView::save(std::string_view path, std::int64_t method, const sys::Value& params,
                           ReplyHandler onSuccess) {
    // The callbacks keep this button, so the one that was disabled is enabled again even if the
    // panel has been given another meanwhile.
    const auto button = confirmButton_;
    if (button) button->setEnabled(false);
    // Counted before the request goes out, so that a close from here on finds the save pending.
    saveSent();
    const auto self = weakPanel<PrivateBaseView>();
    request(
        path, method, params,
        [self, button, onSuccess](const sys::Value& reply) {
            if (button) button->setEnabled(true);
            // Counted as answered before onSuccess, which therefore sees isSaving() true only for
            // other saves. onSuccess is called unchecked and must not be empty.
            if (const auto panel = self()) panel->saveAnswered();
            onSuccess(reply);
        },
        [self, button] {
            if (button) button->setEnabled(true);
            const auto panel = self();
            if (!panel) return;
            panel->saveAnswered();
            // Makes the report that cancle held back. With two saves out and the panel closed, the
            // first refusal lowers the count to 1 and stays silent; the second brings it to 0 and
            // reports. A panel still shown stays open for another try.
            if (!panel->isShown() && !panel->isSaving()) panel->complete(true, sys::Value());
        });
}

void PrivateBaseView::finishSave(const sys::Value& result) {
    // A none result closes the sheet without a report. If the man had already closed the panel,
    // the report is still made and viewShow does nothing.
    if (!result.isNone()) complete(false, result);
    viewShow(false, true);
}

void PrivateBaseView::complete(bool cancelled, const sys::Value& result) {
    // The block is taken out and the member cleared before the call, so a block that closes the
    // panel again finds nothing left to run. A moved-from function is not certain to be empty,
    // hence the explicit null.
    const PrivateToolCompletion block = std::move(block_);
    block_ = nullptr;
    if (block) block(cancelled, result);
}
