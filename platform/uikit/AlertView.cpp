#include "platform/uikit/AlertView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

constexpr double kPadding = 16;
constexpr double kButtonHeight = 44;

}  // namespace

AlertView::AlertView(std::string title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        buttons_.push_back({std::move(*cancelButtonTitle), {}});
    }
    for (auto& other : otherButtonTitles) buttons_.push_back({std::move(other), {}});
}

AlertView::AlertView(std::string title, std::string message,
                     std::optional<AlertButton> cancelButton, std::vector<AlertButton> otherButtons)
    : title_(std::move(title)), message_(std::move(message)) {
    if (cancelButton) {
        cancelIndex_ = 0;
        buttons_.push_back(std::move(*cancelButton));
    }
    for (auto& other : otherButtons) buttons_.push_back(std::move(other));
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> shown;
    for (const auto& window : Application::shared().windows())
        for (auto& alert : window->findAll<AlertView>()) shown.push_back(std::move(alert));
    return shown;
}

std::int64_t AlertView::addButtonWithTitle(std::string title, std::function<void()> action) {
    buttons_.push_back({std::move(title), std::move(action)});
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)].title;
}

std::int64_t AlertView::firstOtherButtonIndex() const {
    const std::int64_t first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::show() {
    if (isVisible()) return;
    const auto window = Application::shared().keyWindow();
    if (!window) {
        Log::write("AlertView not shown: there is no key window (\"" + title_ + "\")");
        return;
    }
    build(window->bounds());
    window->addSubview(shared_from_this());
}

void AlertView::build(const Rect& area) {
    for (const ViewPtr& sub : std::vector<ViewPtr>(subviews())) sub->removeFromSuperview();
    setFrame(area);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setBackgroundColor(Color::white(0, 0.4));

    auto box = std::make_shared<View>();
    box->setBackgroundColor(Color::whiteColor());
    box->layer().cornerRadius = 12;
    const double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding;
    for (const auto& [text, font] :
         {std::pair{title_, Font::boldSystem(17)}, std::pair{message_, Font::system(13)}}) {
        if (text.empty()) continue;
        auto label = std::make_shared<Label>();
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(text);
        const Size fitted = label->sizeThatFits({inner, 0});
        label->setFrame({kPadding, y, inner, fitted.height});
        box->addSubview(label);
        y += fitted.height + 4;
    }
    y += kPadding;
    std::weak_ptr<View> weak = weak_from_this();
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::withType(ButtonType::System);
        button->setTitle(buttons_[static_cast<std::size_t>(i)].title);
        if (i == cancelIndex_) button->titleLabel()->setFont(Font::boldSystem(17));
        button->setTag(i);
        button->setFrame({0, y, kBoxWidth, kButtonHeight});
        button->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                self->pressButtonAtIndex(i);
        });
        box->addSubview(button);
        y += kButtonHeight;
    }
    box->setFrame({(area.width() - kBoxWidth) / 2, (area.height() - y) / 2, kBoxWidth, y});
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                             AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    addSubview(box);
}

void AlertView::dismissWithClickedButtonIndex(std::int64_t index, bool animated) {
    (void)index;
    (void)animated;
    removeFromSuperview();
}

bool AlertView::pressButtonAtIndex(std::int64_t index) {
    if (index < 0 || index >= numberOfButtons() || !isVisible()) return false;
    // The window lets go of the alert; the callbacks may still read it.
    const auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    removeFromSuperview();
    if (const auto action = buttons_[static_cast<std::size_t>(index)].action) action();
    if (const auto listener = delegate()) listener->clickedButtonAtIndex(*this, index);
    return true;
}

bool AlertView::pressButtonWithTitle(const std::string& title) {
    const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                 [&](const AlertButton& b) { return b.title == title; });
    return it != buttons_.end() && pressButtonAtIndex(it - buttons_.begin());
}

}  // namespace sys
