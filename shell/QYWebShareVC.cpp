/*
 * Opens the share panel from the bar button or the bridge, both through onClickShare(), and hands
 * the tapped target to shareTo(). That passes the model's fields to SVShare and answers the result
 * with a toast, plus a statistics event on success. All screens share one panel, so its callback
 * holds the screen weakly.
 */
#include "shell/QYWebShareVC.h"

#include "platform/foundation/TestReset.h"
#include "rewards/SVShare.h"
#include "rewards/ShareModel.h"
#include "rewards/ShareView.h"
#include "shell/QYStatisticManager.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

namespace {

// One share panel serves every share screen; it is in use while it is on screen.
std::shared_ptr<ShareView>& sharePanel() {
    static std::shared_ptr<ShareView> panel;
    // The static initialiser runs once, so the reset is registered only on the first call.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { panel.reset(); }), true);
    return panel;
}

}  // namespace

void QYWebShareVC::viewDidLoad() {
    QYWebJSVC::viewDidLoad();
    // The button is decided here, so setModel() must come before the view loads; a later model is
    // shared but adds no button.
    if (!model_) return;
    const std::weak_ptr<sys::ViewController> weak = weak_from_this();
    setBarButtonWithText(
        *this, kShareTitle,
        [weak](sys::Control&) {
            if (const auto self = std::dynamic_pointer_cast<QYWebShareVC>(weak.lock()))
                self->onClickShare();
        },
        2);
}

void QYWebShareVC::performBridgeOperation(const std::string& operation,
                                          const std::optional<std::string>& argument) {
    if (operation == "share") share(argument);
}

void QYWebShareVC::share(const std::optional<std::string>& argument) {
    (void)argument;
    onClickShare();
}

void QYWebShareVC::onClickShare() {
    auto& panel = sharePanel();
    // A superview means the panel is still showing, perhaps for another screen, so this tap is
    // dropped.
    if (panel && panel->superview()) return;
    const auto view = this->view();
    const std::weak_ptr<sys::ViewController> weak = weak_from_this();
    panel = ShareView::create(view->bounds(), view, [weak](std::int64_t tag) {
        if (const auto self = std::dynamic_pointer_cast<QYWebShareVC>(weak.lock()))
            self->shareTo(tag);
    });
    panel->downloadView()->setHidden(true);
    panel->shareViewShow(true, true);
}

void QYWebShareVC::shareTo(std::int64_t tag) {
    // Any tag other than the moments one selects a chat session.
    const std::int64_t type = tag == ShareView::kWeChatMomentsTag ? SVShare::kShareTypeWeixiTimeline
                                                                  : SVShare::kShareTypeWeixiSession;
    const ShareModel empty;
    // The bridge can open the panel with no model set; an empty one then supplies the fields.
    const ShareModel& model = model_ ? *model_ : empty;
    // Copied now, so the result callback needs nothing from the screen, which may be gone by then.
    const std::string pageURL = URL().value_or(std::string());
    SVShare::sharedInstance().shareWithType(
        type, model.content(), nullptr, model.imageUrl(), model.linkUrl(), model.title(),
        [pageURL](std::int64_t, std::int64_t state, const std::string&) {
            // Other states, such as a cancelled share, show nothing and count nothing.
            if (state == 1) {
                GlobalConfig::showAlertViewWithMessage(kSharedText, 0);
                QYStatisticManager::requestToSubmitStatisticDataWithPath(
                    kSharedEvent, sys::Dictionary{{"url", pageURL}});
            } else if (state == 2) {
                GlobalConfig::showAlertViewWithMessage(kShareFailedText, 0);
            }
        });
}
