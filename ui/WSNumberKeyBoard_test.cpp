/*
 * Checks the keypad's layout, colours and typing by building real keypads and firing the keys'
 * touch-up actions. The fixture owns the text field and collects what the return block receives,
 * while its helpers find keys by tag, so the tests depend on the 1 to 12 numbering.
 */
#include "ui/WSNumberKeyBoard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "testing/SandboxTest.h"

namespace {

class WSNumberKeyBoardTest : public testing::SandboxTest {
protected:
    // The block captures the fixture and records each field it is handed, null included.
    std::shared_ptr<WSNumberKeyBoard> keypad(std::optional<std::string> returnName = {}) {
        return sys::View::make<WSNumberKeyBoard>(
            field, std::move(returnName),
            [this](const std::shared_ptr<sys::TextField>& f) { returned.push_back(f); });
    }
    // Gives null when no view has the tag or the view found isn't a button.
    static std::shared_ptr<sys::Button> key(WSNumberKeyBoard& pad, std::int64_t tag) {
        return std::dynamic_pointer_cast<sys::Button>(pad.viewWithTag(tag));
    }
    // Lists the key's non-empty label texts, so the delete key, which holds only a picture, yields
    // an empty list.
    static std::vector<std::string> texts(sys::Button& button) {
        std::vector<std::string> out;
        for (const auto& label : button.findAll<sys::Label>()) {
            if (!label->text().empty()) out.push_back(label->text());
        }
        return out;
    }
    // Sends the control event straight to the key, with no touch or hit testing involved.
    static void press(WSNumberKeyBoard& pad, std::int64_t tag) {
        key(pad, tag)->sendActions(sys::ControlEvent::TouchUpInside);
    }

    // The keypad keeps only a weak pointer, so resetting this member is enough to make the field
    // disappear for it.
    std::shared_ptr<sys::TextField> field =
        sys::View::make<sys::TextField>(sys::Rect{0, 0, 200, 30});
    std::vector<std::shared_ptr<sys::TextField>> returned;
};

TEST_F(WSNumberKeyBoardTest, KeysSitInFourRowsOfThreeColumns) {
    const auto pad = keypad();
    EXPECT_EQ(pad->frame(), (sys::Rect{0, 0, 320, 216}));
    struct Case {
        std::int64_t tag;
        sys::Rect frame;
        std::vector<std::string> texts;
    };
    // Tag 6, for example, is row 1, column 2 (2 + 3 + 1), which puts it at x 214 and y 54.
    for (const Case& c :
         {Case{1, {0, 0, 106, 54}, {"1"}}, Case{2, {105, 0, 110, 54}, {"2", "ABC"}},
          Case{6, {214, 54, 106, 54}, {"6", "MNO"}}, Case{7, {0, 108, 106, 54}, {"7", "PQRS"}},
          Case{9, {214, 108, 106, 54}, {"9", "WXYZ"}}, Case{10, {0, 162, 106, 54}, {"完成"}},
          Case{11, {105, 162, 110, 54}, {"0"}}, Case{12, {214, 162, 106, 54}, {}}}) {
        const auto button = key(*pad, c.tag);
        ASSERT_NE(button, nullptr) << c.tag;
        EXPECT_EQ(button->frame(), c.frame) << c.tag;
        EXPECT_EQ(texts(*button), c.texts) << c.tag;
    }
    const auto digit = std::dynamic_pointer_cast<sys::Label>(key(*pad, 2)->findByText("2"));
    EXPECT_EQ(digit->frame(), (sys::Rect{0, 5, 110, 28}));
    EXPECT_EQ(digit->font(), sys::Font::system(27));
    EXPECT_EQ(key(*pad, 2)->findByText("ABC")->frame(), (sys::Rect{0, 33, 110, 16}));

    const auto arrow = key(*pad, 12)->findAll<sys::ImageView>().back();
    EXPECT_EQ(arrow->frame(), (sys::Rect{42, 19, 22, 17}));
    EXPECT_NE(arrow->image(), nullptr);

    // Return and delete are dark and light up when pressed; the others the other way round.
    EXPECT_EQ(key(*pad, 10)->backgroundColor(), sys::Color::rgb255(186, 189, 194));
    EXPECT_EQ(key(*pad, 5)->backgroundColor(), sys::Color::rgb255(252, 252, 252));
    const auto pressed = key(*pad, 5)->image(sys::ControlState::Highlighted);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->size(), (sys::Size{110, 54}));

    // The separator lines lie over the keys.
    EXPECT_EQ(pad->subviews().size(), 12u + 5u);
    EXPECT_EQ(pad->subviews()[12]->frame(), (sys::Rect{105, 0, 1, 216}));
    EXPECT_EQ(pad->subviews()[16]->frame(), (sys::Rect{0, 162, 320, 1}));
}

TEST_F(WSNumberKeyBoardTest, ANamedReturnKeyShowsItsName) {
    EXPECT_EQ(texts(*key(*keypad("下一步"), 10)), (std::vector<std::string>{"下一步"}));
}

TEST_F(WSNumberKeyBoardTest, DigitsGoAtTheEndAndDeleteAtTheCursor) {
    const auto pad = keypad();
    field->setText("12");
    // With the cursor at the start, an insertion at the cursor would give "512", so "125" proves
    // that digits go at the end.
    field->setSelectedRange({0, 0});
    press(*pad, 5);
    EXPECT_EQ(field->text(), "125");
    press(*pad, 11);
    EXPECT_EQ(field->text(), "1250");

    field->setText("123");
    press(*pad, 12);
    EXPECT_EQ(field->text(), "12");
    // Delete on an empty field must leave it empty, and none of the presses so far may have run
    // the return block.
    field->setText("");
    press(*pad, 12);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(returned.empty());

    press(*pad, 10);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0], field);
}

TEST_F(WSNumberKeyBoardTest, AGoneFieldTakesNothingAndReturnHandsNone) {
    const auto pad = keypad();
    // Drops the field while the keypad lives on: the digit and delete presses must do nothing, and
    // return must still run its block once, with null.
    field.reset();
    press(*pad, 3);
    press(*pad, 12);
    press(*pad, 10);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0], nullptr);
}

}  // namespace
