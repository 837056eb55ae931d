/*
 * Drives the shared edit menu through real views, from opening it to pressing its commands, and
 * reads the outcome from the menu, the pasteboard and the views' text. A long press opens it over
 * a label; for text views the tests call setMenuVisible themselves. The commands are collected
 * when the menu is shown, so a test sets the selection and the pasteboard first and shows the menu
 * afterwards. The menu, the pasteboard and the event dispatcher are shared objects, so state set
 * in one step carries on into the next.
 */
#include "platform/uikit/MenuController.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/CopyableLabel.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TextView.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using Commands = std::vector<EditAction>;

// A text view whose paste appends to the end and whose menu offers every command.
class AppendingTextView : public TextView {
public:
    using TextView::TextView;
    int pastes = 0;
    bool canPerformAction(EditAction) const override { return true; }
    void paste() override {
        // Ignores the selection, so a result with the pasted text at the end proves that this
        // override ran.
        setText(text() + Pasteboard::general().string());
        ++pastes;
    }
};

class MenuControllerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        root = View::make<View>(Rect{0, 0, 320, 568});
    }
    MenuController& menu() { return MenuController::sharedMenuController(); }
    ViewPtr root;
};

TEST_F(MenuControllerTest, ALongPressOnACopyableLabelOffersToCopyItsText) {
    auto label = View::make<CopyableLabel>(Rect{20, 24, 230, 40});
    label->setText("今晚穿什么");
    root->addSubview(label);

    EventDispatch::sharedInstance().longPress(label, clock());
    EXPECT_TRUE(label->isFirstResponder());
    ASSERT_TRUE(menu().isMenuVisible());
    EXPECT_EQ(menu().commands(), Commands{EditAction::Copy});
    EXPECT_EQ(MenuController::titleFor(EditAction::Copy), "拷贝");
    EXPECT_EQ(menu().targetView(), label);
    // The rectangle is in the label's own coordinates, hence its bounds and not its frame at (20,
    // 24).
    EXPECT_EQ(menu().targetRect(), label->bounds());

    // Paste is not on show, so the press is refused and must leave the menu up: the Copy press
    // that follows still needs it.
    EXPECT_FALSE(menu().pressCommand(EditAction::Paste));
    EXPECT_TRUE(menu().pressCommand(EditAction::Copy));
    EXPECT_FALSE(menu().isMenuVisible());
    EXPECT_EQ(Pasteboard::general().string(), "今晚穿什么");

    // A touch anywhere takes the menu away; an empty label offers nothing.
    EventDispatch::sharedInstance().longPress(label, clock());
    EventDispatch::sharedInstance().tap(root);
    EXPECT_FALSE(menu().isMenuVisible());
    label->setText("");
    EventDispatch::sharedInstance().longPress(label, clock());
    EXPECT_FALSE(menu().isMenuVisible());
}

TEST_F(MenuControllerTest, TextViewsOfferWhatTheirSelectionAndThePasteboardAllow) {
    auto textView = View::make<TextView>(Rect{0, 0, 200, 40});
    root->addSubview(textView);
    textView->insertText("hello");
    struct Case {
        const char* name;
        TextRange selection;
        const char* pasteboard;
        Commands commands;
    };
    using A = EditAction;
    // A selection is a start and a length: {5, 0} is the caret after "hello", {1, 2} is "el". Cut
    // and Copy need selected text, Paste needs text on the pasteboard, and SelectAll goes once
    // everything is selected.
    const Case cases[] = {
        {"caret, nothing to paste", {5, 0}, "", {A::SelectAll}},
        {"caret", {5, 0}, "x", {A::Paste, A::SelectAll}},
        {"part selected", {1, 2}, "x", {A::Cut, A::Copy, A::Paste, A::SelectAll}},
        {"all selected", {0, 5}, "", {A::Cut, A::Copy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textView->setSelectedRange(c.selection);
        Pasteboard::general().setString(c.pasteboard);
        // Nothing hides the menu between cases, so this also checks that showing it again asks for
        // the commands anew.
        menu().setMenuVisible(true);
        EXPECT_EQ(menu().commands(), c.commands);
    }

    textView->setSelectedRange({1, 2});
    menu().setMenuVisible(true);
    // Cutting {1, 2} leaves "hlo" with the caret at 1, which is why the Paste further down
    // restores "hello".
    EXPECT_TRUE(menu().pressCommand(EditAction::Cut));
    EXPECT_EQ(textView->text(), "hlo");
    EXPECT_EQ(Pasteboard::general().string(), "el");
    menu().setMenuVisible(true);
    EXPECT_TRUE(menu().pressCommand(EditAction::Paste));
    EXPECT_EQ(textView->text(), "hello");

    // Resigning takes the menu with it.
    menu().setMenuVisible(true);
    textView->resignFirstResponder();
    EXPECT_FALSE(menu().isMenuVisible());
}

TEST_F(MenuControllerTest, ASubclassDecidesWhatItsMenuOffersAndHowItPastes) {
    auto textView = View::make<AppendingTextView>(Rect{0, 0, 200, 40});
    root->addSubview(textView);
    textView->insertText("x");
    textView->setSelectedRange({0, 0});
    Pasteboard::general().setString("");
    menu().setMenuVisible(true);
    // A plain text view would offer only SelectAll for this caret and empty pasteboard. The extra
    // parentheses keep the macro from splitting its arguments at the commas in the braces.
    EXPECT_EQ(menu().commands(), (Commands{EditAction::Cut, EditAction::Copy, EditAction::Paste,
                                           EditAction::SelectAll}));
    Pasteboard::general().setString("abc");
    EXPECT_TRUE(menu().pressCommand(EditAction::Paste));
    // Pasting at the caret, which is at 0, would have given "abcx".
    EXPECT_EQ(textView->text(), "xabc");
    EXPECT_EQ(textView->pastes, 1);
}

}  // namespace
}  // namespace sys
