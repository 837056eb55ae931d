/*
 * Builds the about page in code and registers that builder under the nib name that the constructor
 * gives the base class. The view tree owns the controls; the controller gets weak references to
 * the version label and the scroll view. The label is built empty and gets its text in
 * viewDidLoad. A tap on the update button goes through onClickUpdateButton and checkNewVersion to
 * QYAPPConfig.
 */
#include "account/AboutUsVC.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "shell/QYAPPConfig.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(AboutUsVC, TNBaseViewController);

// The page: the mascot as logo, the name, the version and the update button, then a line on
// what the service does and the copyright at the bottom.
std::vector<sys::ViewPtr> AboutUsVC::build(sys::Object* owner) {
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto root = std::make_shared<sys::View>(screen);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);

    auto scroll = std::make_shared<sys::ScrollView>(screen);
    scroll->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    scroll->setContentSize({width, screen.height()});
    root->addSubview(scroll);

    // The left edge centres the 80-point logo: on a 320-point-wide screen it is (320 - 80) / 2 =
    // 120. The logo ends at y = 130, 12 points above the name.
    auto logo = std::make_shared<sys::ImageView>(sys::Rect{(width - 80) / 2, 50, 80, 80});
    logo->setImage(sys::Image::named("icon_manager_vadu"));
    scroll->addSubview(logo);

    // Each label spans the full page width and centres its text inside it, so only the top, the
    // height and the style differ between calls.
    const auto centred = [width](double y, double height, std::string text, double size,
                                 sys::Color colour) {
        auto label = std::make_shared<sys::Label>(sys::Rect{0, y, width, height});
        label->setText(std::move(text));
        label->setFont(sys::Font::system(size));
        label->setTextColor(colour);
        label->setTextAlignment(sys::TextAlignment::Center);
        return label;
    };
    scroll->addSubview(centred(142, 24, "drapolix", 20, sys::Color::black()));
    auto version = centred(170, 18, "", 13, sys::Color::white(0.45));
    scroll->addSubview(version);

    auto update = sys::Button::withType(sys::ButtonType::Custom);
    update->setFrame({40, 210, width - 80, 40});
    update->setTitle("检查新版本");
    update->setTitleColor(sys::Color::whiteColor());
    update->titleLabel()->setFont(sys::Font::system(16));
    update->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    update->layer().cornerRadius = 4;
    scroll->addSubview(update);

    auto about = centred(270, 40, "召唤女神，为你挑选最合适的穿搭", 13, sys::Color::white(0.45));
    about->setNumberOfLines(0);
    scroll->addSubview(about);
    scroll->addSubview(
        centred(screen.height() - 110, 16, "Copyright © drapolix", 11, sys::Color::white(0.6)));

    // With a null owner or one of another class the page is still built, but nothing receives the
    // outlets and the button has no action.
    if (auto* screenOwner = dynamic_cast<AboutUsVC*>(owner)) {
        screenOwner->versionTltle_ = version;
        screenOwner->scrollView_ = scroll;
        // The action holds the controller weakly, because a strong capture would let the
        // controller's own view tree keep it alive. A tap after the controller is gone does
        // nothing.
        const std::weak_ptr<sys::ViewController> weakOwner = screenOwner->weak_from_this();
        update->addAction(sys::ControlEvent::TouchUpInside, [weakOwner](sys::Control& sender) {
            if (const auto vc = std::static_pointer_cast<AboutUsVC>(weakOwner.lock()))
                vc->onClickUpdateButton(sender);
        });
    }
    return {root};
}

AboutUsVC::AboutUsVC() : TNBaseViewController(kNibName) {
    // The static makes the registration run once, however many controllers are created. It runs
    // after the base constructor, so the first instance must not need its view before this point.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
}

void AboutUsVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
    if (const auto label = versionTltle())
        label->setText("当前版本 V" + GlobalConfig::appVersion());
    // Sent once per loaded view, so a newly created screen counts as another opening.
    TavikManager::addEventWithID(kOpenedEvent);
}

void AboutUsVC::onClickUpdateButton(sys::Control&) {
    checkNewVersion();
}

void AboutUsVC::checkNewVersion() {
    QYAPPConfig::checkNewVersionShowAlert(true);
}
