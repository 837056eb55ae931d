/*
 * Styles the bars through the shared appearance objects once the controller's view loads, so the
 * look reaches beyond this one controller. Another controller that loads writes the same values
 * again.
 */
#include "ui/BaseNavigationController.h"

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationBar.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr double kTitleFontSize = 14;
// Moves back-button titles out of sight, so back buttons show only their arrow.
constexpr sys::Point kBackTitleOffset{0, -60};

}  // namespace

BaseNavigationController::BaseNavigationController(Ptr rootViewController)
    : sys::NavigationController(std::move(rootViewController)) {}

void BaseNavigationController::viewDidLoad() {
    sys::NavigationController::viewDidLoad();

    auto& bar = sys::NavigationBar::appearance();
    bar.titleTextAttributes = {sys::Font::system(kTitleFontSize), sys::Color::black()};
    bar.tintColor = sys::Color::black();
    // The bar's background tint arrived with iOS 7, hence the version check.
    if (GlobalConfig::versionIsIOS7()) bar.barTintColor = sys::Color::whiteColor();
    sys::BarButtonItem::appearance().backButtonTitlePositionAdjustment = kBackTitleOffset;

    // Unlike the appearance settings above, this applies to this controller alone.
    setInteractivePopGestureEnabled(false);
}
