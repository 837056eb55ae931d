#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/ButtonOverlay.h"

namespace sys {

class ActionSheet;

// Hears which button closed a sheet.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& sheet, std::int64_t index) {
        (void)sheet;
        (void)index;
    }
};

// The system action sheet: an optional title and a column of buttons rising from the bottom
// of the window: the destructive button first (index 0 when given), the other buttons, the
// cancel button last. A press (a tap on its button, or pressButtonAtIndex /
// pressButtonWithTitle from a test) removes the sheet, then tells the delegate, as long as what
// it was shown under still holds (ButtonOverlay::setActingScope).
class ActionSheet : public ButtonOverlay {
public:
    static constexpr double kButtonHeight = 44;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});

    // The sheets on screen, in every window, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

    const std::string& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Appended after the existing buttons; answers its index.
    std::int64_t addButtonWithTitle(std::string title) { return appendButton(std::move(title)); }
    // -1 when there is none.
    std::int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(std::int64_t index) { cancelIndex_ = index; }
    std::int64_t destructiveButtonIndex() const { return destructiveIndex_; }

    // Lays the sheet over the window of `view` (the key window when `view` is in none).
    void showInView(const ViewPtr& view);

private:
    void build(const Rect& area) override;
    void buttonPressed(std::int64_t index) override;

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::int64_t cancelIndex_ = -1;
    std::int64_t destructiveIndex_ = -1;
};

}  // namespace sys
