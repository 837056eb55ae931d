#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class Button;
class TextField;
}  // namespace sys

// A telephone-style numeric keypad (digits with their letter groups, a return key and a
// delete key) that types into one bound text field. Keys are buttons tagged 1 to 12 by
// column + 3 x row + 1: 1 to 9 the digits, 10 return, 11 the digit 0, 12 delete.
class WSNumberKeyBoard : public sys::View {
public:
    using ReturnBlock = std::function<void(const std::shared_ptr<sys::TextField>& field)>;

    static constexpr std::int64_t kReturnKey = 10;
    static constexpr std::int64_t kZeroKey = 11;
    static constexpr std::int64_t kDeleteKey = 12;
    static constexpr double kKeyHeight = 54;

    // The keypad (0, 0, 320, 216) bound to the field; a return name of none shows "完成".
    WSNumberKeyBoard(std::weak_ptr<sys::TextField> controlTextField,
                     std::optional<std::string> returnButtonName, ReturnBlock clickBlock);

    // Makes the key of `row` and `column`.
    std::shared_ptr<sys::Button> creatButtonWithX(std::int64_t row, std::int64_t column);
    // What a key does: a digit goes at the end of the field's text, delete removes the
    // character before the cursor, return runs the block with the field.
    void clickButton(const sys::Button& button);

    std::shared_ptr<sys::TextField> controlTextField() const { return field_.lock(); }
    const ReturnBlock& returnBlock() const { return returnBlock_; }

protected:
    void afterInit() override;

private:
    std::weak_ptr<sys::TextField> field_;
    std::optional<std::string> returnName_;
    ReturnBlock returnBlock_;
};
