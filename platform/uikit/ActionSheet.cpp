/*
 * Puts a column of buttons at the bottom of a window and passes presses to a delegate. The
 * constructor fixes the button order and remembers which index is destructive and which is cancel;
 * build later styles and spaces the buttons by those indexes. showInView chooses the window and
 * leaves the rest to ButtonOverlay.
 */
#include "platform/uikit/ActionSheet.h"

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
    // Indexes follow the order of adding. With a destructive title, two others and a cancel title
    // they come out as 0, 1 and 2, 3.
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

void ActionSheet::showInView(const ViewPtr& view) {
    // Returning before keepActingScope leaves a sheet that is already up with the scope it was
    // first shown under.
    if (isVisible()) return;
    auto window = view ? view->window() : nullptr;
    if (!window) window = Application::shared().keyWindow();
    keepActingScope();
    showOver(window, "ActionSheet not shown: there is no window (\"" + title_ + "\")");
}

void ActionSheet::build(const Rect& area) {
    dimmedCover(area);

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
        // The width is fixed and the height comes from the text. On a 320 point area the sheet is
        // 304 wide and the label 288.
        const Size fitted = label->sizeThatFits({width - 2 * kMargin, 0});
        label->setFrame({kMargin, kMargin, width - 2 * kMargin, fitted.height});
        y = fitted.height + 2 * kMargin;
        // The title sits on the sheet's white, above the buttons.
        auto header = std::make_shared<View>(Rect{0, 0, width, y});
        header->setBackgroundColor(Color::whiteColor());
        header->addSubview(label);
        panel->addSubview(header);
    }
    for (std::int64_t i = 0; i < numberOfButtons(); ++i) {
        // The gap sets cancel apart. Without a title, three buttons with cancel last start at 0,
        // 44 and 96, and the panel is 140 high.
        if (i == cancelIndex_) y += kMargin;
        auto button = makeButton(i);
        if (i == destructiveIndex_) button->setTitleColor(Color::rgba(1, 59 / 255.0, 48 / 255.0));
        if (i == cancelIndex_) button->titleLabel()->setFont(Font::boldSystem(20));
        button->setBackgroundColor(Color::whiteColor());
        button->setFrame({0, y, width, kButtonHeight});
        panel->addSubview(button);
        y += kButtonHeight;
    }
    panel->setFrame({kMargin, area.height() - y - kMargin, width, y});
    // The flexible top margin keeps the panel at the bottom edge when the sheet's height changes.
    panel->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    addSubview(panel);
}

void ActionSheet::buttonPressed(std::int64_t index) {
    // The delegate is held weakly, so one that has gone is skipped; the local pointer keeps it
    // alive during the call.
    if (const auto listener = delegate()) listener->clickedButtonAtIndex(*this, index);
}

}  // namespace sys
