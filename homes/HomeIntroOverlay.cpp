#include "homes/HomeIntroOverlay.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "ui/QYIntroView.h"

void HomeIntroOverlay::show(const std::string& image, const Placement& placement) {
    const auto window = sys::Application::shared().keyWindow();
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!window || !navigator) return;
    auto overlay = sys::Object::make<QYIntroView>(navigator->view()->bounds());
    auto picture = std::make_shared<sys::ImageView>(sys::Image::named(image));
    picture->setCenter(placement(overlay->bounds().size, picture->bounds().size));
    overlay->addSubview(picture);
    window->addSubview(overlay);
}
