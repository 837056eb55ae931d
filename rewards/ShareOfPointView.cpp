/*
 * Lays a dimmed sheet with a small card over the key window and passes its payload to the share
 * manager when the button is tapped. create builds the panel hidden; shareViewShow(true) then
 * attaches and reveals it. The outcome of a share comes back through a ReplyScope, and a success
 * calls the owner's block before the panel removes itself.
 */
#include "rewards/ShareOfPointView.h"

#include "account/ReplyScope.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "rewards/SVShare.h"
#include "ui/GlobalConfig.h"

namespace {

// Without a key window the panel still gets a usable size to lay its card out in.
sys::Rect keyWindowFrame() {
    const auto window = sys::Application::shared().keyWindow();
    return window ? window->bounds() : sys::Rect{0, 0, 320, 568};
}

}  // namespace

std::shared_ptr<ShareOfPointView> ShareOfPointView::create(ShareModel model, std::string fid,
                                                           const std::string& title,
                                                           const std::string& message,
                                                           ShareBlock shareBlock) {
    auto panel = sys::View::make<ShareOfPointView>(keyWindowFrame(), std::move(model),
                                                   std::move(fid), std::move(shareBlock));
    // build calls shared_from_this, which works only once a shared_ptr owns the panel, so it runs
    // here and not in the constructor.
    panel->build(title, message);
    panel->setHidden(true);
    return panel;
}

ShareOfPointView::ShareOfPointView(sys::Rect frame, ShareModel model, std::string fid,
                                   ShareBlock shareBlock)
    : sys::View(frame),
      model_(std::move(model)),
      fid_(std::move(fid)),
      shareBlock_(std::move(shareBlock)) {
    setBackgroundColor(sys::Color::black().withAlpha(0.5));
}

void ShareOfPointView::build(const std::string& title, const std::string& message) {
    const double width = bounds().size.width;
    // On a 320 by 568 window the card stands at (30, 194) and is 260 wide. Inside it the labels
    // are 236 wide with 12 on either side, the share button is 200 wide with 30 on either side,
    // and the close button ends 4 short of the right edge. All of these derive from the window's
    // width, so a change to the card's margin must be carried into each.
    auto card =
        std::make_shared<sys::View>(sys::Rect{30, bounds().size.height / 2 - 90, width - 60, 180});
    card->setBackgroundColor(sys::Color::white(1));
    card->layer().cornerRadius = 8;
    addSubview(card);
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{12, 16, width - 84, 24});
    titleLabel_->setFont(sys::Font::boldSystem(16));
    titleLabel_->setTextAlignment(sys::TextAlignment::Center);
    titleLabel_->setText(title);
    card->addSubview(titleLabel_);
    messageLabel_ = std::make_shared<sys::Label>(sys::Rect{12, 48, width - 84, 60});
    messageLabel_->setFont(sys::Font::system(14));
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(sys::TextAlignment::Center);
    messageLabel_->setText(message);
    card->addSubview(messageLabel_);
    // The buttons belong to the panel, so a strong pointer in their handlers would form a cycle
    // and keep the panel alive after its removal.
    const std::weak_ptr<ShareOfPointView> weakSelf =
        std::static_pointer_cast<ShareOfPointView>(shared_from_this());
    auto share = std::make_shared<sys::Button>(sys::Rect{30, 124, width - 120, 38});
    share->setTitle(std::string("分享到朋友圈"));
    share->setTitleColor(sys::Color::white(1));
    share->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    share->layer().cornerRadius = 19;
    share->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickedShare();
    });
    card->addSubview(share);
    auto close = std::make_shared<sys::Button>(sys::Rect{width - 60 - 36, 4, 32, 32});
    close->setTitle(std::string("×"));
    close->setTitleColor(sys::Color::white(0.5));
    close->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->shareViewShow(false);
    });
    card->addSubview(close);
}

void ShareOfPointView::shareViewShow(bool show) {
    if (!show) {
        // The window may hold the last other reference to the panel. Both callers in this class
        // keep a locked pointer for the length of the call, so the panel outlives its own removal.
        removeFromSuperview();
        return;
    }
    if (const auto window = sys::Application::shared().keyWindow()) {
        window->addSubview(shared_from_this());
    }
    setHidden(false);
}

void ShareOfPointView::onClickedShare() {
    SVShare::sharedInstance().shareWithType(
        SVShare::kShareTypeWeixiTimeline, model_.content(), nullptr, model_.imageUrl(),
        model_.linkUrl(), model_.title(),
        // The share manager binds the result to this session: a share that ends after its
        // session did earns the next person nothing.
        [scope = ReplyScope(std::static_pointer_cast<ShareOfPointView>(shared_from_this()))](
            std::int64_t type, std::int64_t state, const std::string&) {
            const auto self = scope.owner();
            // Without an owner the result is dropped whole: no report, no message and no closing.
            if (!self) return;
            // 1 is success and 2 is failure; another state, such as a cancelled share, falls
            // through and leaves the panel as it was. The block may be empty, so it is tested
            // before the call.
            if (state == 1) {
                if (self->shareBlock_) self->shareBlock_(type, true);
                self->shareViewShow(false);
            } else if (state == 2) {
                GlobalConfig::showAlertViewWithMessage("分享失败，请重试", 0);
            }
        });
}
