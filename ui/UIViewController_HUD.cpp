/*
 * Shows progress HUDs in two ways: one the controller keeps until hideHud() is called, and a timed
 * hint on the application's window that nobody keeps.
 */
#include "ui/UIViewController_HUD.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "ui/TNBaseViewController.h"

namespace {

constexpr double kHintDuration = 2;

bool isFourInchScreen() {
    return sys::Screen::main().currentModeSize() == sys::Size{640, 1136};
}

}  // namespace

void showHudInView(TNBaseViewController& controller, const sys::ViewPtr& view,
                   const std::string& hint) {
    auto hud = std::make_shared<sys::ProgressHUD>(view);
    hud->setLabelText(hint);
    view->addSubview(hud);
    hud->show(true);
    controller.setHUD(std::move(hud));
}

void hideHud(TNBaseViewController& controller) {
    // Without a kept HUD this does nothing, so it can be called at any time.
    if (const auto hud = controller.HUD()) hud->hide(true);
}

void showHint(const TNBaseViewController& controller, const std::string& hint, double yOffset) {
    (void)controller;
    const auto delegate = sys::Application::shared().delegate();
    const sys::ViewPtr window = delegate ? delegate->window() : nullptr;
    // Without a delegate or a window the hint is dropped silently.
    if (!window) return;
    const auto hud = sys::ProgressHUD::showHUDAddedTo(window, true);
    hud->setUserInteractionEnabled(false);
    hud->setMode(sys::ProgressHUDMode::Text);
    hud->setLabelText(hint);
    hud->setMargin(10);
    // A `yOffset` of 10 gives 210 on the 640 x 1136 screen and 160 on others.
    hud->setYOffset((isFourInchScreen() ? 200 : 150) + yOffset);
    // Set before the timed hide, so the HUD leaves the window once hidden and hints do not pile up
    // there.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kHintDuration);
}
