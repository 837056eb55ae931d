#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/Application.h"
#include "ui/QYAnimationView.h"

namespace sys {
class ImageView;
class GestureRecognizer;
}  // namespace sys

// The base of the role homes' side panels: the layout of the interface file "HomeToolsView"
// (content tagged 100, full-size picture tagged 101) over a blurred picture of the screen it
// covers, taken as the panel starts to appear. A left swipe, or a touch beside the content,
// hides it. While it shows, the status bar is drawn light over its dark column; while a screen
// covers the panel's home, the status bar has its own look back.
class HomeToolsView : public QYAnimationView {
public:
    static constexpr const char* kNibName = "HomeToolsView";
    static constexpr std::int64_t kDisplayViewTag = 100;
    static constexpr std::int64_t kBlurViewTag = 101;

    explicit HomeToolsView(sys::Rect frame);

    sys::ViewPtr displayView() const { return displayView_; }
    std::shared_ptr<sys::ImageView> blurIV() const { return blurIV_; }

    void afterInit() override;
    void swipe(sys::GestureRecognizer& recognizer);
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    void viewWillApper(bool animated) override;
    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;
    void viewDidDisapper(bool animated) override;
    // Leaving the window while shown gives the status bar its look back.
    void didMoveToWindow() override;
    // A screen pushed over the panel's home covers the panel (it stays shown, out of sight):
    // the status bar gets its look back, and lightens again once the home is uncovered with
    // the panel shown.
    void setCovered(bool covered);

    // The key window's picture, blurred (radius 6, black tint at alpha 0.2).
    sys::ImagePtr createBlurView() const;

private:
    void lightenStatusBar(bool animated);
    void restoreStatusBar();

    sys::ViewPtr displayView_;
    // The status bar's look before the panel lightened it; none while it has not.
    std::optional<sys::StatusBarStyle> statusBarBefore_;
    bool covered_ = false;
    std::shared_ptr<sys::ImageView> blurIV_;
};
