/*
 * Shows a centred box with a title, a message and a column of buttons over the key window. Buttons
 * are added by the constructors or by addButtonWithTitle, which stores each block at the same
 * index as its button. build lays the box out from the current texts and buttons, and a press
 * comes back through buttonPressed, which runs the block before telling the delegate.
 */
#include "platform/uikit/AlertView.h"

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
    // Added before the others, so a cancel button given here has index 0.
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
}

AlertView::AlertView(std::string title, std::string message,
                     std::optional<AlertButton> cancelButton, std::vector<AlertButton> otherButtons)
    : title_(std::move(title)), message_(std::move(message)) {
    if (cancelButton) {
        cancelIndex_ =
            addButtonWithTitle(std::move(cancelButton->title), std::move(cancelButton->action));
    }
    for (auto& other : otherButtons) {
        addButtonWithTitle(std::move(other.title), std::move(other.action));
    }
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> shown;
    for (const auto& window : Application::shared().windows())
        for (auto& alert : window->findAll<AlertView>()) shown.push_back(std::move(alert));
    return shown;
}

std::int64_t AlertView::addButtonWithTitle(std::string title, std::function<void()> action) {
    // An empty action is stored too. Skipping it would shift later blocks to the wrong buttons,
    // and buttonPressed indexes this vector without a check.
    actions_.push_back(std::move(action));
    return appendButton(std::move(title));
}

std::int64_t AlertView::firstOtherButtonIndex() const {
    // With cancel at 0 the others start at 1, and without one at 0. An alert with just a cancel
    // button gives 1 against a count of 1, so the answer is -1.
    const std::int64_t first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::show() {
    // A second show must not replace the scope kept by the first.
    if (isVisible()) return;
    keepActingScope();
    showOver(Application::shared().keyWindow(),
             "AlertView not shown: there is no key window (\"" + title_ + "\")");
}

void AlertView::build(const Rect& area) {
    dimmedCover(area);

    auto box = std::make_shared<View>();
    box->setBackgroundColor(Color::whiteColor());
    box->layer().cornerRadius = 12;
    const double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding;
    for (const auto& [text, font] :
         {std::pair{title_, Font::boldSystem(17)}, std::pair{message_, Font::system(13)}}) {
        // An empty title or message takes no label and no height.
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
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        auto button = makeButton(i);
        if (i == cancelIndex_) button->titleLabel()->setFont(Font::boldSystem(17));
        button->setFrame({0, y, kBoxWidth, kButtonHeight});
        box->addSubview(button);
        y += kButtonHeight;
    }
    // Centres the box once its height is known. In a 320 x 480 area a box 200 high lands at (25,
    // 140).
    box->setFrame({(area.width() - kBoxWidth) / 2, (area.height() - y) / 2, kBoxWidth, y});
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                             AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    addSubview(box);
}

void AlertView::buttonPressed(std::int64_t index) {
    // The block is copied out first, so it stays valid even if it adds buttons to this alert while
    // running.
    if (const auto action = actions_[static_cast<std::size_t>(index)]) action();
    if (const auto listener = delegate()) listener->clickedButtonAtIndex(*this, index);
}

}  // namespace sys
