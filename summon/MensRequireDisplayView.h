#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class Control;
class Label;
struct Notification;
}  // namespace sys

// Told which item of the demand strip was touched: the chat's tool code.
class MensRequireViewDelegate {
public:
    static constexpr const char* kSizeCode = "1";
    static constexpr const char* kClothingCode = "2";

    virtual ~MensRequireViewDelegate() = default;
    virtual void mensRequireViewSelectedItem(const std::string& code) = 0;
};

// The thin strip that slides down over the top of a chat with the man's wanted clothing (需求)
// and body size (体型), from "api/tools/lack_info". The man sees his own data with a button to
// fill it in (填写) or change it (修改); a goddess sees his data and, where something is
// missing, a button to ask him for it (询问). It reloads whenever a tool answer arrives or is
// filled in on this phone.
class MensRequireDisplayView : public QYAnimationView {
public:
    static constexpr const char* kPath = "api/tools/lack_info";
    static constexpr const char* kUnfilled = "未填";
    static constexpr double kButtonWidth = 35;
    static constexpr double kButtonHeight = 24;

    explicit MensRequireDisplayView(sys::Rect frame);
    ~MensRequireDisplayView() override;

    // Asks the service again.
    void refreshView();
    // Only for a non-empty uid; a failure shows the strip as unfilled.
    void requestData();
    // Fills the labels and buttons; none reads as empty.
    void refreshViewWithRequire(const std::optional<std::string>& name,
                                const std::optional<std::string>& weight,
                                const std::optional<std::string>& height);
    // "2" for the clothing button, "1" for the size button.
    void onClickButton(sys::Control& sender);
    // Refreshes when the notification names the tool "1" or "2".
    void completionPrivateTools(const sys::Notification& notification);

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    void setDelegate(std::weak_ptr<MensRequireViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::Label>& requireLabel() const { return requireLabel_; }
    const std::shared_ptr<sys::Button>& requireButton() const { return requireButton_; }
    const std::shared_ptr<sys::Label>& sizeLabel() const { return sizeLabel_; }
    const std::shared_ptr<sys::Button>& sizeButton() const { return sizeButton_; }

protected:
    // Observes the tool notifications and wires the buttons.
    void afterInit() override;

private:
    void setupView();
    // Shows one side: its text, and the button's title or none to hide it; a hidden button
    // gives its room to the label.
    void showSide(sys::Label& label, sys::Button& button, const std::string& text,
                  const char* buttonTitle);

    std::string uid_;
    std::weak_ptr<MensRequireViewDelegate> delegate_;
    std::shared_ptr<sys::Label> requireLabel_;
    std::shared_ptr<sys::Button> requireButton_;
    std::shared_ptr<sys::Label> sizeLabel_;
    std::shared_ptr<sys::Button> sizeButton_;
};
