/*
 * Builds the login screen's views in code: a root with the background and the sign-in panel, and
 * three introduction pages sized to the space above that panel. Frames are computed from the
 * screen bounds, small helpers make the parts, and the panel and the animated pieces are handed to
 * the screen's outlets. The pages are returned beside the root without being added to it, so the
 * screen has to insert them itself. Taps go from the two buttons through weak references back to
 * the screen's login methods.
 */
#include "account/LoginVCNib.h"

#include <memory>
#include <string>

#include "account/LoginVC.h"
#include "account/SignInLook.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"

namespace {

// Fits both buttons: they are 40 high at y 20 and 70, so the lower one ends at 110 and 20 points
// stay free below it.
constexpr double kPanelHeight = 130;

std::shared_ptr<sys::Label> nibLabel(sys::Rect frame, std::string text, double size,
                                     sys::Color color, sys::TextAlignment alignment) {
    auto l = std::make_shared<sys::Label>(frame);
    l->setText(std::move(text));
    l->setFont(sys::Font::boldSystem(size));
    l->setTextColor(color);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(sys::Color::clear());
    return l;
}

// A picture holding one line of text (the captions are pictures of the file).
std::shared_ptr<sys::ImageView> caption(sys::Rect frame, std::string text, double size) {
    auto view = std::make_shared<sys::ImageView>(frame);
    view->addSubview(nibLabel({0, 0, frame.width(), frame.height()}, std::move(text), size,
                              sys::Color::whiteColor(), sys::TextAlignment::Center));
    return view;
}

std::shared_ptr<sys::ImageView> picture(sys::Rect frame, const char* name) {
    auto view = std::make_shared<sys::ImageView>(frame);
    view->setImage(sys::Image::named(name));
    view->setContentMode(sys::ContentMode::ScaleAspectFit);
    return view;
}

// No image is set: the stroke is the white background, so the frame alone gives its length and
// thickness and growing one side draws it.
std::shared_ptr<sys::ImageView> line(sys::Rect frame) {
    auto view = std::make_shared<sys::ImageView>(frame);
    view->setBackgroundColor(sys::Color::whiteColor());
    return view;
}

// A data row of the profile card: a name and a value, cut off while the row is narrow.
std::shared_ptr<sys::View> dataRow(double y, std::string name, std::string value) {
    auto row = std::make_shared<sys::View>(sys::Rect{70, y, 180, 28});
    // The labels keep their widths of 60 and 110 whatever the width of the row. Clipping is what
    // uncovers the text from the left as the row widens from 0 to 180, where the value label ends
    // at 70 + 110.
    row->setClipsToBounds(true);
    row->addSubview(nibLabel({10, 0, 60, 28}, std::move(name), 15, sys::Color::white(1, 0.8),
                             sys::TextAlignment::Left));
    row->addSubview(nibLabel({70, 0, 110, 28}, std::move(value), 17, sys::Color::whiteColor(),
                             sys::TextAlignment::Left));
    return row;
}

std::shared_ptr<sys::Button> panelButton(sys::Rect frame, const char* title, sys::Color color) {
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(sys::Color::whiteColor());
    button->titleLabel()->setFont(sys::Font::system(16));
    button->setBackgroundColor(color);
    // Half the button's height of 40, which turns the short sides into half circles. Another
    // height needs another radius.
    button->layer().cornerRadius = 20;
    button->setClipsToBounds(true);
    return button;
}

std::vector<sys::ViewPtr> buildLoginVC(sys::Object* owner) {
    // Null for an owner of another class: the views are then still built, but no outlet is set and
    // no button gets an action.
    auto* screen = dynamic_cast<LoginVC*>(owner);
    const sys::Rect bounds = sys::Screen::main().bounds();
    const double width = bounds.width();
    // On a screen 568 points high the pages are 438 high and the panel starts at y 438, so they
    // meet without overlapping.
    const double pageHeight = bounds.height() - kPanelHeight;

    auto root = std::make_shared<sys::View>(bounds);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    addLoginBackground(*root, 0);

    auto panel = std::make_shared<sys::View>(sys::Rect{0, pageHeight, width, kPanelHeight});
    panel->setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.25));
    panel->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    auto phone = panelButton({30, 20, width - 60, 40}, "手机号登录", sys::Color::black());
    auto wechat =
        panelButton({30, 70, width - 60, 40}, "微信登录", sys::Color::rgb255(26, 173, 25));
    panel->addSubview(phone);
    panel->addSubview(wechat);
    root->addSubview(panel);

    // Page 1: a ring around a goddess and the first caption.
    auto first = std::make_shared<sys::View>(sys::Rect{0, 0, width, pageHeight});
    // Radius 100 on a square of 200 makes the border a circle. The portrait of 140 shares its
    // centre at y 170: it starts 30 lower than the ring and leaves 30 on each side.
    auto ring = std::make_shared<sys::ImageView>(sys::Rect{(width - 200) / 2, 70, 200, 200});
    ring->layer().cornerRadius = 100;
    ring->layer().borderWidth = 2;
    ring->layer().borderColor = sys::Color::white(1, 0.7);
    auto firstPerson = picture({(width - 140) / 2, 100, 140, 140}, "login_avatar");
    auto firstText = caption({20, 300, width - 40, 40}, "遇见懂你的女神搭配师", 22);
    first->addSubview(ring);
    first->addSubview(firstPerson);
    first->addSubview(firstText);

    // Page 2: her picture, a caption and the clothes she picks.
    auto second = std::make_shared<sys::View>(sys::Rect{0, 0, width, pageHeight});
    auto avatar = picture({(width - 90) / 2, 50, 90, 90}, "login_avatar");
    auto secondText = caption({20, 150, width - 40, 30}, "一对一为你挑选衣服", 18);
    auto secondLine = line({(width - 120) / 2, 186, 120, 1});
    auto clothing = std::make_shared<sys::View>(sys::Rect{(width - 160) / 2, 200, 160, 160});
    clothing->addSubview(picture({0, 0, 160, 160}, "login_clothing"));
    second->addSubview(avatar);
    second->addSubview(secondText);
    second->addSubview(secondLine);
    second->addSubview(clothing);

    // Page 3: a profile card drawn piece by piece.
    auto third = std::make_shared<sys::View>(sys::Rect{0, 0, width, pageHeight});
    auto thirdPerson = picture({(width - 70) / 2, 40, 70, 70}, "login_avatar");
    // The portrait ends at 40 + 70 = 110, where this stroke begins, and the stroke ends at 140,
    // where the horizontal line lies. The rows follow every 32 points from 150; the last ends at
    // 242, above the lower stroke at 250.
    auto upLine = line({width / 2 - 1, 110, 2, 30});
    auto displayLine = line({70, 140, 180, 2});
    auto height = dataRow(150, "身高", "180cm");
    auto weight = dataRow(182, "体重", "72kg");
    auto job = dataRow(214, "职业", "设计师");
    auto downLine = line({width / 2 - 1, 250, 2, 30});
    auto closing = std::make_shared<sys::View>(sys::Rect{40, 290, width - 80, 32});
    closing->setClipsToBounds(true);
    closing->addSubview(nibLabel({0, 0, width - 80, 32}, "她懂你的身材，更懂你的风格", 17,
                                 sys::Color::whiteColor(), sys::TextAlignment::Center));
    auto closingLine = line({40, 324, width - 80, 1});
    auto arrow = std::make_shared<sys::View>(sys::Rect{width / 2 - 6, 330, 12, 20});
    arrow->setClipsToBounds(true);
    arrow->addSubview(picture({0, 0, 12, 20}, "login_arrow"));
    for (const auto& part :
         std::initializer_list<sys::ViewPtr>{thirdPerson, upLine, displayLine, height, weight, job,
                                             downLine, closing, closingLine, arrow}) {
        third->addSubview(part);
    }

    if (screen) {
        // The outlets share ownership of the views. The pages have no superview yet, so these
        // references keep them alive once the returned list is gone.
        screen->loginView = panel;
        screen->wechatButton = wechat;
        screen->firstView = first;
        screen->firstTextView = firstText;
        screen->secondView = second;
        screen->avartView = avatar;
        screen->secondTextView = secondText;
        screen->secondClothingView = clothing;
        screen->thirdView = third;
        screen->thirdUpLineView = upLine;
        screen->thirdDownLineView = downLine;
        screen->thirdDisplayLineView = displayLine;
        screen->heightView = height;
        screen->weightView = weight;
        screen->jobView = job;
        screen->thirdTextView = closing;
        screen->thirdTextLineView = closingLine;
        screen->thirdTextArrowView = arrow;
        screen->CircleLineView = ring;
        screen->firstPersonView = firstPerson;
        screen->secondLineView = secondLine;
        screen->thirdPersonView = thirdPerson;
        // The screen owns its buttons through its outlets, so a strong reference in their actions
        // would form a cycle that frees neither. If the screen is already gone, the lock is empty
        // and the tap does nothing.
        const std::weak_ptr<LoginVC> weakScreen = sys::sharedFrom(screen);
        phone->addTarget(weakScreen, sys::ControlEvent::TouchUpInside, [weakScreen](sys::Control&) {
            if (const auto s = weakScreen.lock()) s->phoneLogin();
        });
        wechat->addTarget(weakScreen, sys::ControlEvent::TouchUpInside,
                          [weakScreen](sys::Control&) {
                              if (const auto s = weakScreen.lock()) s->wechatLogin();
                          });
    }
    return {root, first, second, third};
}

}  // namespace

void registerLoginVCNib() {
    // A local static is initialised once, even with several threads calling, so repeated calls
    // register the builder a single time. The comma expression gives the registration a value to
    // store.
    static const bool registered =
        (sys::Nib::registerBuilder(LoginVC::kNibName, buildLoginVC), true);
    (void)registered;
}
