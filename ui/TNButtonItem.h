#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Color.h"

// One button of an action sheet: its title, an optional solid colour, and what it does.
class TNButtonItem {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<TNButtonItem> itemWithTitle(std::string title, Action action);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // When set, the button's background colour instead of its normal background picture.
    const std::optional<sys::Color>& color() const { return color_; }
    void setColor(std::optional<sys::Color> color) { color_ = color; }
    // Run when the button is pressed; may be none.
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

private:
    std::string title_;
    std::optional<sys::Color> color_;
    Action action_;
};
