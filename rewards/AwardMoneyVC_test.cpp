/*
 * Drives the red packet screen through its fields, as a man's typing, pasting and tapping would,
 * against a prepared reply of the service. Each test starts with a signed-in user and a fresh
 * screen whose balance and default message have arrived. The tests then check what the delegate
 * callbacks let into the fields, what the labels show and whether the confirm button leads on.
 */
#include "rewards/AwardMoneyVC.h"

#include <gtest/gtest.h>

#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "shell/AppWindowTest.h"

namespace {

class AwardMoneyVCTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        signIn("1001", "林默", 1);
        // The reply must be in place before the push, because loading the screen sends the request
        // at once; settle() then lets the answer reach the labels.
        service.reply("GET", AwardMoneyVC::kPayTypePath,
                      R"({"errCode":200,"data":{"unused_num":"45.5","msg":"恭喜发财"}})");
        screen = sys::ViewController::make<AwardMoneyVC>();
        screen->setGoddessID("2001");
        navigator->pushViewController(screen, false);
        settle();
    }
    bool shows(const std::string& text) const { return window()->findByText(text) != nullptr; }
    // The font size and colour the label draws the character at `index` (UTF-16) with.
    static double sizeAt(const sys::Label& label, std::size_t index) {
        // Where the attributed text sets no font, the label's own counts. The attributed text is
        // dereferenced unchecked, so a test asserts that it exists before it calls this.
        return label.attributedText()->fontAt(index).value_or(label.font()).pointSize;
    }

    std::shared_ptr<AwardMoneyVC> screen;
};

TEST_F(AwardMoneyVCTest, TheTypedAmountShowsLargeOnceTyped) {
    const auto& field = *screen->priceTF();
    EXPECT_EQ(field.keyboardType(), sys::KeyboardType::DecimalPad);
    // The refused amounts follow accepted ones on the same screen, so an empty label also proves
    // that the earlier figure was cleared. "abc" and "-3" do get into the field, as its filter
    // only looks past a point. "20001" shows that this screen sets no upper limit of that size.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5", "5.0元"}, {"12.", "12.0元"}, {"12.5", "12.5元"}, {"0", ""},
        {"abc", ""},    {"-3", ""},        {"", ""},           {"20001", "20001.0元"},
    };
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        screen->priceTF()->setText("");
        screen->priceTF()->insertText(typed);
        EXPECT_TRUE(field.isFirstResponder());
        EXPECT_TRUE(screen->priceTF()->pressReturn());
        EXPECT_FALSE(field.isFirstResponder()) << "return closes the keyboard";
        const auto& label = *screen->MoneyLabel();
        EXPECT_EQ(label.text(), shown);
        if (shown.empty()) continue;
        ASSERT_TRUE(label.attributedText());
        EXPECT_EQ(sizeAt(label, 0), AwardMoneyVC::kFigureFontSize);
        // The unit is the last character: in "12.5元" it stands at index 4, after four characters
        // of figure.
        EXPECT_EQ(sizeAt(label, sys::TextRange::utf16Length(shown) - 1),
                  AwardMoneyVC::kLineFontSize)
            << "the unit stays small";
    }
}

TEST_F(AwardMoneyVCTest, ThePadStopsAtOneDecimal) {
    auto& field = *screen->priceTF();
    struct Case {
        std::string before;
        sys::TextRange range;
        std::string typed;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"6.6", {3, 0}, "6", "6.6"},   // a second decimal digit is not taken
        {"6.", {2, 0}, "66", "6."},    // nor a paste that would bring one
        {"6.6", {0, 0}, "1", "16.6"},  // digits before the point still go in
        {"6.6", {2, 1}, "", "6."},     // and the decimal can be deleted
        {"66", {1, 0}, ".66", "66"},   // a point that would leave two decimals
        {"66", {2, 0}, ".6", "66.6"},  // and one that leaves one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " + " + c.typed);
        // Each case sets its own starting text, so a refused change must leave exactly that text
        // behind. The last case inserts ".6" after "66" and gives "66.6", with one digit past the
        // point.
        field.setText(c.before);
        field.replace(c.range, c.typed);
        EXPECT_EQ(field.text(), c.after);
    }
}

TEST_F(AwardMoneyVCTest, TheBalanceFigureIsOrange) {
    const auto& label = *screen->remainMoneyLabel();
    EXPECT_EQ(label.text(), "可用余额：45.5 元");
    ASSERT_TRUE(label.attributedText());
    // The caption takes five units, so "45.5" covers indexes 5 to 8 and figure + 4 is the space
    // before the unit.
    const std::size_t figure = sys::TextRange::utf16Length("可用余额：");
    EXPECT_EQ(label.attributedText()->colorAt(figure), (sys::Color{1.0, 0.5, 0.0, 1.0}));
    EXPECT_EQ(label.attributedText()->colorAt(figure + 4), std::nullopt) << "the unit is plain";
    EXPECT_EQ(label.attributedText()->colorAt(0), std::nullopt);
    EXPECT_EQ(sizeAt(label, figure), AwardMoneyVC::kLineFontSize);
}

TEST_F(AwardMoneyVCTest, TheDefaultWishGivesWayToHisOwnAndComesBackWhenLeftEmpty) {
    auto& message = *screen->contentTV();
    ASSERT_EQ(message.text(), "恭喜发财");
    message.becomeFirstResponder();
    EXPECT_EQ(message.text(), "");
    message.resignFirstResponder();
    EXPECT_EQ(message.text(), "恭喜发财");

    // Once he has written something other than the default, neither the end of editing nor a new
    // start may touch it.
    message.becomeFirstResponder();
    message.insertText("买杯奶茶");
    message.resignFirstResponder();
    message.becomeFirstResponder();
    EXPECT_EQ(message.text(), "买杯奶茶") << "his own message stays";
}

TEST_F(AwardMoneyVCTest, AMessagePastThirtyCharactersTakesOnlySingleCharacterChanges) {
    auto& message = *screen->contentTV();
    const std::string thirty(30, 'x');
    message.setText(thirty);
    // The callback measures the text before the change: thirty is not past the limit, so the "y"
    // makes thirty-one and the next insertion is the first one refused.
    EXPECT_TRUE(message.insertText("y")) << "at thirty a change still passes";
    loop().runUntilIdle();
    EXPECT_FALSE(shows(AwardMoneyVC::kOverLimit));

    EXPECT_FALSE(message.insertText("z"));
    loop().runUntilIdle();
    EXPECT_TRUE(shows(AwardMoneyVC::kOverLimit)) << "while typing";
    EXPECT_EQ(message.text(), thirty + "y");
    // A deletion of two characters is refused although it would shorten the message; only a range
    // of one passes.
    EXPECT_FALSE(message.replace({0, 2}, ""));
    EXPECT_TRUE(message.deleteBackward()) << "one character may go";
    EXPECT_EQ(message.text(), thirty);

    // One character is far below the limit, so the paste passes whole and leaves 41. The amount of
    // 5 gets past the checks that come before the message check, and the unchanged top screen
    // shows that nothing was pushed.
    message.setText("短");
    EXPECT_TRUE(message.insertText(std::string(40, 'p'))) << "a paste into a short message";
    screen->priceTF()->setText("5");
    screen->onClickConfirm();
    loop().runUntilIdle();
    EXPECT_TRUE(shows(AwardMoneyVC::kTooLong)) << "the confirm catches it";
    EXPECT_EQ(navigator->topViewController(), screen);
}

TEST_F(AwardMoneyVCTest, ATouchOnTheScreenClosesBothKeyboards) {
    for (const sys::ViewPtr& field :
         std::vector<sys::ViewPtr>{screen->priceTF(), screen->contentTV()}) {
        ASSERT_TRUE(field->becomeFirstResponder());
        // The confirm button ends at y 272, so a tap at 282 falls below it and reaches the
        // screen's own view. A tap on a control would not test this path.
        const auto empty = screen->view()->convertPoint({160, 282}, nullptr);
        ASSERT_EQ(window()->hitTest(empty), screen->view()) << "a free spot of the screen";
        tapAt(empty);
        EXPECT_FALSE(field->isFirstResponder());
    }
}

}  // namespace
