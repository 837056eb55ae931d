/*
 * Puts a progress HUD on the given view, or on the key window when there is none. showError and
 * showSuccess only choose an icon for show, whose HUD hides itself after a delay, while showMessag
 * returns its HUD for the caller to hide.
 */
#include "ui/LoadingHud_Add.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"

namespace LoadingHud {

namespace {

constexpr double kIconHudDuration = 0.7;

sys::ViewPtr hostOr(const sys::ViewPtr& view) {
    if (view) return view;
    return sys::Application::shared().keyWindow();
}

}  // namespace

void show(const std::string& text, const std::string& icon, const sys::ViewPtr& view) {
    const sys::ViewPtr host = hostOr(view);
    // With neither a view nor a key window nothing is shown.
    if (!host) return;
    const auto hud = sys::ProgressHUD::showHUDAddedTo(host, true);
    hud->setLabelText(text);
    hud->setCustomView(std::make_shared<sys::ImageView>(sys::ProgressHUD::bundleImage(icon)));
    hud->setMode(sys::ProgressHUDMode::CustomView);
    // Hiding alone would leave the HUD in the host; this takes it out as well.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kIconHudDuration);
}

void showError(const std::string& text, const sys::ViewPtr& view) {
    show(text, "error.png", view);
}

void showSuccess(const std::string& text, const sys::ViewPtr& view) {
    show(text, "success.png", view);
}

std::shared_ptr<sys::ProgressHUD> showMessag(const std::string& text, const sys::ViewPtr& view) {
    const sys::ViewPtr host = hostOr(view);
    // Callers must expect null here, when there is no host to show on.
    if (!host) return nullptr;
    const auto hud = sys::ProgressHUD::showHUDAddedTo(host, true);
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(true);
    return hud;
}

}  // namespace LoadingHud
