#include "platform/uikit/ActionSheet.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

constexpr double kMargin = 8;

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle)
        destructiveIndex_ = addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    std::vector<std::shared_ptr<ActionSheet>> shown;
    for (const auto& window : Application::shared().windows())
        for (auto& sheet : window->findAll<ActionSheet>()) shown.push_back(std::move(sheet));
    return shown;
}

std::int64_t ActionSheet::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

void ActionSheet::showInView(const ViewPtr& view) {
    if (isVisible()) return;
    auto window = view ? view->window() : nullptr;
    if (!window) window = Application::shared().keyWindow();
    if (!window) {
        Log::write("ActionSheet not shown: there is no window (\"" + title_ + "\")");
        return;
    }
    build(window->bounds());
    window->addSubview(shared_from_this());
}

void ActionSheet::build(const Rect& area) {
    for (const ViewPtr& sub : std::vector<ViewPtr>(subviews())) sub->removeFromSuperview();
    setFrame(area);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setBackgroundColor(Color::white(0, 0.4));

    auto panel = std::make_shared<View>();
    const double width = area.width() - 2 * kMargin;
    double y = 0;
    if (!title_.empty()) {
        auto label = std::make_shared<Label>();
        label->setFont(Font::system(13));
        label->setTextColor(Color::rgb255(143, 143, 143));
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(title_);
        const Size fitted = label->sizeThatFits({width - 2 * kMargin, 0});
        label->setFrame({kMargin, kMargin, width - 2 * kMargin, fitted.height});
        panel->addSubview(label);
        y = fitted.height + 2 * kMargin;
    }
    std::weak_ptr<View> weak = weak_from_this();
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) y += kMargin;
        auto button = Button::withType(ButtonType::System);
        button->setTitle(titles_[static_cast<std::size_t>(i)]);
        if (i == destructiveIndex_) button->setTitleColor(Color::rgba(1, 59 / 255.0, 48 / 255.0));
        if (i == cancelIndex_) button->titleLabel()->setFont(Font::boldSystem(20));
        button->setBackgroundColor(Color::whiteColor());
        button->setTag(i);
        button->setFrame({0, y, width, kButtonHeight});
        button->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock()))
                self->pressButtonAtIndex(i);
        });
        panel->addSubview(button);
        y += kButtonHeight;
    }
    panel->setFrame({kMargin, area.height() - y - kMargin, width, y});
    panel->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    addSubview(panel);
}

void ActionSheet::dismissWithClickedButtonIndex(std::int64_t index, bool animated) {
    (void)index;
    (void)animated;
    removeFromSuperview();
}

bool ActionSheet::pressButtonAtIndex(std::int64_t index) {
    if (index < 0 || index >= numberOfButtons() || !isVisible()) return false;
    const auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
    removeFromSuperview();
    if (const auto listener = delegate()) listener->clickedButtonAtIndex(*this, index);
    return true;
}

bool ActionSheet::pressButtonWithTitle(const std::string& title) {
    const auto it = std::find(titles_.begin(), titles_.end(), title);
    return it != titles_.end() && pressButtonAtIndex(it - titles_.begin());
}

}  // namespace sys
