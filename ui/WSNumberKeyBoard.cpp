/*
 * Builds a twelve-key pad and turns its key presses into edits of a text field held only weakly.
 * The keys are made first and the separator lines laid over them; each key's tag, worked out from
 * its row and column, later decides what a press does. A press goes from the key's touch-up action
 * through a weak reference to the keypad and into clickButton, which either edits the field or
 * runs the return block.
 */
#include "ui/WSNumberKeyBoard.h"

#include <array>

#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextField.h"

namespace {

struct Column {
    double x;
    double width;
};
// Neighbouring columns share one point: the first ends at 106 while the second starts at 105, and
// the second ends at 215 while the third starts at 214. The vertical separators at 105 and 214
// cover these shared points.
constexpr std::array<Column, 3> kColumns{{{0, 106}, {105, 110}, {214, 106}}};

const sys::Color kLight = sys::Color::rgb255(252, 252, 252);
const sys::Color kDark = sys::Color::rgb255(186, 189, 194);
const sys::Color kSeparator = sys::Color::rgb255(188, 192, 199);

const char* letters(std::int64_t digit) {
    static constexpr const char* kLetters[] = {"",    "",    "ABC",  "DEF", "GHI",
                                               "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    return digit >= 0 && digit <= 9 ? kLetters[digit] : "";
}

std::shared_ptr<sys::Label> keyLabel(sys::Rect frame, std::string text,
                                     std::optional<double> fontSize) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(std::move(text));
    if (fontSize) label->setFont(sys::Font::system(*fontSize));
    label->setTextColor(sys::Color::black());
    label->setTextAlignment(sys::TextAlignment::Center);
    return label;
}

// A solid picture of the key's size at the screen's scale.
sys::ImagePtr solid(sys::Size size, sys::Color colour) {
    return sys::Image::blank(size, sys::Screen::main().scale(), colour);
}

}  // namespace

WSNumberKeyBoard::WSNumberKeyBoard(std::weak_ptr<sys::TextField> controlTextField,
                                   std::optional<std::string> returnButtonName,
                                   ReturnBlock clickBlock)
    : sys::View(sys::Rect{0, 0, 320, 216}),
      field_(std::move(controlTextField)),
      returnName_(std::move(returnButtonName)),
      returnBlock_(std::move(clickBlock)) {}

// The keys are built here and not in the constructor because weak_from_this(), which
// creatButtonWithX needs, yields an empty pointer until a shared_ptr owns the object.
void WSNumberKeyBoard::afterInit() {
    sys::View::afterInit();
    for (std::int64_t row = 0; row < 4; ++row) {
        for (std::int64_t column = 0; column < 3; ++column) {
            addSubview(creatButtonWithX(row, column));
        }
    }
    // Added after the keys so that the lines are drawn on top of them.
    for (const double x : {105.0, 214.0}) {
        auto line = std::make_shared<sys::View>(sys::Rect{x, 0, 1, 216});
        line->setBackgroundColor(kSeparator);
        addSubview(line);
    }
    for (const double y : {54.0, 108.0, 162.0}) {
        auto line = std::make_shared<sys::View>(sys::Rect{0, y, 320, 1});
        line->setBackgroundColor(kSeparator);
        addSubview(line);
    }
}

std::shared_ptr<sys::Button> WSNumberKeyBoard::creatButtonWithX(std::int64_t row,
                                                                std::int64_t column) {
    const Column& c = kColumns.at(static_cast<std::size_t>(column));
    // Row 3, column 1 gives 1 + 9 + 1 = 11, the zero key.
    const std::int64_t tag = column + 3 * row + 1;
    auto key = std::make_shared<sys::Button>(
        sys::Rect{c.x, static_cast<double>(row) * kKeyHeight, c.width, kKeyHeight});
    key->setTag(tag);
    const bool darkKey = tag == kReturnKey || tag == kDeleteKey;
    key->setBackgroundColor(darkKey ? kDark : kLight);
    // The pressed picture swaps the two colours, so a light key darkens and a dark one lightens.
    key->setImage(solid({c.width, kKeyHeight}, darkKey ? kLight : kDark),
                  sys::ControlState::Highlighted);

    if (tag <= 9) {
        key->addSubview(keyLabel({0, 5, c.width, 28}, std::to_string(tag), 27));
        if (tag >= 2) key->addSubview(keyLabel({0, 33, c.width, 16}, letters(tag), 12));
    } else if (tag == kZeroKey) {
        key->addSubview(keyLabel({0, 15, c.width, 28}, "0", 27));
    } else if (tag == kReturnKey) {
        key->addSubview(keyLabel({0, 15, c.width, 28}, returnName_.value_or("完成"), std::nullopt));
    } else {
        auto arrow = std::make_shared<sys::ImageView>(sys::Rect{42, 19, 22, 17});
        arrow->setImage(sys::Image::named("arrowInKeyboard"));
        key->addSubview(arrow);
    }

    // The keypad owns the key and the key owns this action, so a strong capture would form a cycle
    // that keeps both alive.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    key->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control& sender) {
        if (const auto self = std::static_pointer_cast<WSNumberKeyBoard>(weakSelf.lock())) {
            self->clickButton(static_cast<const sys::Button&>(sender));
        }
    });
    return key;
}

void WSNumberKeyBoard::clickButton(const sys::Button& button) {
    const std::int64_t tag = button.tag();
    const auto field = field_.lock();
    if (tag == kReturnKey) {
        // Runs before the check for a missing field, so the block is called with null once the
        // field is gone.
        if (returnBlock_) returnBlock_(field);
        return;
    }
    if (!field) return;
    if (tag == kDeleteKey) {
        if (!field->text().empty()) field->deleteBackward();
        return;
    }
    const std::int64_t digit = tag == kZeroKey ? 0 : tag;
    // Appends at the end and ignores the cursor, unlike deleteBackward above.
    field->setText(field->text() + std::to_string(digit));
}
