/*
 * Builds a search bar by hand as the navigation item's title view and routes its controls back to
 * the screen. Loading the view runs the table base first, then hides the back button and builds
 * the bar. From then on edits, clear taps and cancel taps arrive through closures that hold the
 * screen weakly, while the keyboard's search key goes through the field's delegate.
 */
#include "ui/TNBaseSearchVC.h"

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"

namespace {

constexpr double kBarHeight = 44;
// Centred in the 44-high bar: 7 above, 30 of box, 7 below.
const sys::Rect kSearchBox{10, 7, 240, 30};
const sys::Font kFont = sys::Font::system(14);

std::shared_ptr<sys::Button> makeButton(sys::Rect frame) {
    auto button = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    button->setFrame(frame);
    return button;
}

}  // namespace

void TNBaseSearchVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
    initializeTitleView();
}

void TNBaseSearchVC::initializeTitleView() {
    // The screen owns the field and the clear button, and these own their closures, so a strong
    // capture would keep them all alive in a cycle. lock() gives null once the screen is gone,
    // hence the test in each closure.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    const auto self = [weakSelf] {
        return std::static_pointer_cast<TNBaseSearchVC>(weakSelf.lock());
    };

    auto titleBar =
        std::make_shared<sys::View>(sys::Rect{0, 20, view()->frame().width(), kBarHeight});
    titleBar->setBackgroundColor(sys::Color::whiteColor());
    navigationItem()->setTitleView(titleBar);

    auto box = std::make_shared<sys::View>(kSearchBox);
    box->layer().borderColor = sys::Color::black();
    box->layer().borderWidth = 0.5;
    titleBar->addSubview(box);

    auto magnifier = std::make_shared<sys::ImageView>(sys::Image::named("icon_search_black"));
    magnifier->setCenter({15, kSearchBox.height() / 2});
    box->addSubview(magnifier);

    textField_ = std::make_shared<sys::TextField>(sys::Rect{30, 0, 205, kSearchBox.height()});
    textField_->setAttributedPlaceholder(
        sys::AttributedString(placeholdString(), kFont, sys::Color::rgba(0.5, 0.5, 0.5)));
    textField_->setPlaceholder(placeholdString());
    textField_->setTextColor(sys::Color::black());
    textField_->setFont(kFont);
    textField_->setReturnKeyType(sys::ReturnKeyType::Search);
    textField_->setDelegate(sys::sharedFrom(this));
    textField_->addTarget(weakSelf, sys::ControlEvent::EditingChanged, [self](sys::Control&) {
        if (const auto screen = self()) screen->textFieldDidChanged();
    });
    box->addSubview(textField_);

    // As wide as the box is high, so it reaches a little past the box's right edge.
    delButton_ = makeButton({212, 0, kSearchBox.height(), kSearchBox.height()});
    const sys::ImagePtr del = sys::Image::named("del_gray");
    delButton_->setImage(del, sys::ControlState::Normal);
    delButton_->setImage(del, sys::ControlState::Highlighted);
    delButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto screen = self()) screen->onClickDel();
    });
    delButton_->setHidden(true);
    // Covers the field's tail, x 212 to 235 of the box, so it is added after the field to lie on
    // top and get the taps there.
    box->addSubview(delButton_);

    // The box ends at 10 + 240 = 250, which leaves a gap of 10 before this button.
    auto cancel = makeButton({260, 0, kBarHeight, kBarHeight});
    for (const auto state : {sys::ControlState::Normal, sys::ControlState::Highlighted}) {
        cancel->setTitle("取消", state);
        cancel->setTitleColor(sys::Color::black(), state);
    }
    cancel->titleLabel()->setFont(kFont);
    cancel->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto screen = self()) screen->onClickCancle();
    });
    titleBar->addSubview(cancel);

    textField_->becomeFirstResponder();
}

void TNBaseSearchVC::onClickDel() {
    textField_->setText({});
    // Setting the text from code sends no editing event, so no subclass hook would hide the button
    // here.
    delButton_->setHidden(true);
}

void TNBaseSearchVC::onClickCancle() {
    textField_->resignFirstResponder();
    // Outside a navigation stack there is nothing to pop and only the keyboard goes.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
