#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ButtonOverlay.h"

namespace sys {

class AlertView;

// Hears which button closed an alert (the cancel button is index 0 when there is one).
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alert, std::int64_t index) {
        (void)alert;
        (void)index;
    }
};

// A button of an alert with its own block.
struct AlertButton {
    std::string title;
    std::function<void()> action;
};

// The system alert: a title, a message and buttons. show() lays it over the key window at
// once, above whatever the window holds (another alert included). A press (a tap on its
// button, or pressButtonAtIndex / pressButtonWithTitle from a test) removes it, then runs the
// button's block and tells the delegate, as long as what it was shown under still holds
// (ButtonOverlay::setActingScope).
class AlertView : public ButtonOverlay {
public:
    static constexpr double kBoxWidth = 270;

    // Buttons: the cancel button first (when given), then the others in order.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
    // With a block per button.
    AlertView(std::string title, std::string message, std::optional<AlertButton> cancelButton,
              std::vector<AlertButton> otherButtons = {});

    // The alerts on screen, in every window, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Answers the new button's index.
    std::int64_t addButtonWithTitle(std::string title, std::function<void()> action = {});
    // -1 without a cancel button.
    std::int64_t cancelButtonIndex() const { return cancelIndex_; }
    std::int64_t firstOtherButtonIndex() const;

    // Lays the alert over the key window (logged and not shown when there is none).
    void show();

private:
    void build(const Rect& area) override;
    void buttonPressed(std::int64_t index) override;

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    // Each button's block, by index.
    std::vector<std::function<void()>> actions_;
    std::int64_t cancelIndex_ = -1;
};

}  // namespace sys
