#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/ViewController.h"

namespace sys {
class GestureRecognizer;
class ProgressHUD;
}  // namespace sys
class LoadingView;

// Base of every screen: a white view with a hidden full-screen spinner, a right swipe that
// goes back, an optional hidden navigation bar, a one-call alert with a result block, page
// views reported to the analytics reporter under the class name, the image cache's memory
// released on a memory warning, and removal from the notification centre when destroyed.
class TNBaseViewController : public sys::ViewController, public sys::AlertViewDelegate {
public:
    using AlertViewBlock = std::function<void(std::int64_t buttonIndex)>;

    TNBaseViewController();
    explicit TNBaseViewController(std::string nibName);
    ~TNBaseViewController() override;

    // Hidden while this screen is shown; re-applied on every appearance.
    bool hideNavigationBar() const { return hideNavigationBar_; }
    void setHideNavigationBar(bool hide) { hideNavigationBar_ = hide; }
    bool enableRightSwipe() const { return enableRightSwipe_; }
    void setEnableRightSwipe(bool enable) { enableRightSwipe_ = enable; }
    const AlertViewBlock& alertViewBlock() const { return alertViewBlock_; }
    void setAlertViewBlock(AlertViewBlock block) { alertViewBlock_ = std::move(block); }

    // Adds the hidden spinner, the white background and the right-swipe recogniser. It does
    // not call initializeView or initializeData: subclasses call them from their own.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Hooks for subclasses: build the views, then start loading.
    virtual void initializeView() {}
    virtual void initializeData() {}

    // Runs onRightSwipe() once the recogniser has ended.
    void onRightSwipe(sys::GestureRecognizer& recognizer);
    // Pops this screen when enableRightSwipe is on.
    virtual void onRightSwipe();
    // The back buttons' action: pops the top screen.
    virtual void navback();

    void startloading();
    void endLoading();

    // Shows a system alert and keeps `selectBlock` for its answer (0 cancel, 1 the other).
    void showAlertViewWithTitle(std::string title, std::string message,
                                std::optional<std::string> cancleButtonTitle,
                                AlertViewBlock selectBlock,
                                std::optional<std::string> otherButtonTItles);
    void clickedButtonAtIndex(sys::AlertView& alert, std::int64_t index) override;

    // The spinner; none before the view is loaded.
    std::shared_ptr<LoadingView> loadingView() const { return loadingView_; }

    // The progress HUD this screen keeps (UIViewController_HUD.h); none until one is shown.
    std::shared_ptr<sys::ProgressHUD> HUD() const { return hud_; }
    void setHUD(std::shared_ptr<sys::ProgressHUD> hud) { hud_ = std::move(hud); }

private:
    void setUpLayout();

    std::shared_ptr<LoadingView> loadingView_;
    std::shared_ptr<sys::ProgressHUD> hud_;
    bool hideNavigationBar_ = false;
    bool enableRightSwipe_ = true;
    AlertViewBlock alertViewBlock_;
};
