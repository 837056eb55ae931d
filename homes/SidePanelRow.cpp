/*
 * Builds the menu rows of the side panels and opens what they lead to. Both push overloads end at
 * the root navigator, the one taking a class name by first creating the screen. The store page
 * goes out through GlobalConfig instead of the navigation stack. Nothing is kept between calls.
 */
#include "homes/SidePanelRow.h"

#include "platform/foundation/Config.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewCell.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"

namespace {

// A setting, so that a build can point at its own store page.
constexpr const char* kStorePageSetting = "app_store_url";
constexpr const char* kDefaultStorePage = "https://apps.drapolix.example/app/drapolix";

}  // namespace

// The offsets centre the parts in the height of 45: 9 + 27 + 9 for the icon, 12 + 21 + 12 for the
// title and 17 + 11 + 17 for the arrow. The title starts 13 after the icon's right edge.
std::shared_ptr<sys::TableViewCell> SidePanelRow::make(double iconX, const std::string& icon,
                                                       const std::string& title, double width) {
    auto cell = std::make_shared<sys::TableViewCell>();
    cell->setFrame({0, 0, width, kHeight});
    cell->setBackgroundColor(sys::Color::clear());
    cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const auto& content = cell->contentView();

    auto iconView = std::make_shared<sys::ImageView>(sys::Rect{iconX, 9, 27, 27});
    iconView->setImage(sys::Image::named(icon));
    content->addSubview(iconView);

    auto titleLabel = std::make_shared<sys::Label>(sys::Rect{iconX + 40, 12, 130, 21});
    titleLabel->setFont(sys::Font::system(14));
    titleLabel->setTextColor(sys::Color::whiteColor());
    titleLabel->setAlpha(0.7);
    titleLabel->setText(title);
    content->addSubview(titleLabel);

    auto arrow = std::make_shared<sys::ImageView>(sys::Rect{227, 17, 11, 11});
    arrow->setImage(sys::Image::named("arrow_right_gray"));
    content->addSubview(arrow);

    auto separator = std::make_shared<sys::Label>(sys::Rect{0, kHeight - 1, width, 0.5});
    separator->setBackgroundColor(sys::Color::rgb255(75, 75, 75));
    content->addSubview(separator);
    return cell;
}

// Does nothing without a root navigator or a screen, so callers need not check either.
void SidePanelRow::push(std::shared_ptr<sys::ViewController> screen) {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (navigator && screen) navigator->pushViewController(std::move(screen), true);
}

void SidePanelRow::push(const std::string& className) {
    // A result that is no view controller becomes null in the cast, and the other overload then
    // ignores it.
    push(std::dynamic_pointer_cast<sys::ViewController>(GlobalConfig::viewController(className)));
}

void SidePanelRow::openStorePage() {
    const std::string configured = sys::Config::shared().get(kStorePageSetting);
    // An empty setting counts as not set and falls back to the default page.
    GlobalConfig::openUrl(configured.empty() ? kDefaultStorePage : configured);
}
