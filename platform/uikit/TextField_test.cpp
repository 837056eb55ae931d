/*
 * Drives one-line and multi-line text inputs through typing, deleting, pasting, the return key and
 * changes of first responder, and checks them mostly by comparing logs. The delegates append an
 * entry for the questions and events they record, and the fixture collects keyboard notifications,
 * so comparing whole sequences catches a missing, extra or misplaced call. Delegates and handlers
 * are attached before the first edit, because that edit also starts editing and would otherwise go
 * unrecorded.
 */
#include "platform/uikit/TextField.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TextView.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using Log = std::vector<std::string>;

// Records what a field reports and lets a test choose the answers. The should-begin and should-end
// questions leave no log entry, so a veto shows only in what the field does or fails to do.
class LoggingDelegate : public TextFieldDelegate {
public:
    Log log;
    bool allowBegin = true;
    bool allowEnd = true;
    // Counted in UTF-16 units, like the ranges, so an emoji uses up two.
    std::size_t maxLength = 100;

    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField& f) override { log.push_back("didBegin " + f.text()); }
    bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
    void textFieldDidEndEditing(TextField& f) override { log.push_back("didEnd " + f.text()); }
    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange range,
                                                const std::string& replacement) override {
        log.push_back("change " + std::to_string(range.location) + "," +
                      std::to_string(range.length) + " '" + replacement + "'");
        // The field still holds its old text when it asks, so the length to come is worked out
        // here: old length, less the replaced units, plus the new ones. Typing "cd" after "ab"
        // gives 2 - 0 + 2 = 4. The arithmetic is unsigned, so the range must lie inside the text.
        const std::size_t length =
            TextRange::utf16Length(f.text()) - range.length + TextRange::utf16Length(replacement);
        return length <= maxLength;
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("return");
        return true;
    }
};

class TextFieldTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // One handler serves all three names, so `notifications` keeps the order of posting, and
        // the frame and duration come from the latest one.
        for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardWillChangeFrameNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const Notification& n) {
                    notifications.push_back(n.name);
                    lastEndFrame =
                        Keyboard::rectFromValue(n.userInfo[kKeyboardFrameEndUserInfoKey]);
                    lastDuration = n.userInfo[kKeyboardAnimationDurationUserInfoKey].asDouble();
                });
        }
    }

    Log notifications;
    Rect lastEndFrame;
    double lastDuration = 0;
};

TEST_F(TextFieldTest, FirstResponderMovesAndTheKeyboardFollows) {
    auto root = View::make<View>(Rect{0, 0, 320, 568});
    auto first = View::make<TextField>(Rect{10, 10, 200, 30});
    auto second = View::make<TextField>(Rect{10, 50, 200, 30});
    auto delegate = std::make_shared<LoggingDelegate>();
    first->setDelegate(delegate);
    root->addSubview(first);
    root->addSubview(second);

    EventDispatch::sharedInstance().tap(first);  // a tap starts editing
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(first->isEditing());
    EXPECT_EQ(notifications,
              (Log{kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification}));
    // The shown keyboard fills the bottom 216 points of a height of 568, so its top is at 352.
    EXPECT_EQ(lastEndFrame, (Rect{0, 568 - 216, 320, 216}));
    EXPECT_EQ(lastDuration, 0.25);

    // Moving to another input keeps the keyboard up.
    notifications.clear();
    EXPECT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_FALSE(first->isEditing());
    EXPECT_TRUE(notifications.empty());
    // Only the first field has this delegate, so the second one's start adds nothing. Both entries
    // end in a space because the text is empty.
    EXPECT_EQ(delegate->log, (Log{"didBegin ", "didEnd "}));

    // Reaches the second field through the parent view, without forcing it.
    EXPECT_TRUE(root->endEditing(false));
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    EXPECT_EQ(notifications,
              (Log{kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification}));
    // Hiding keeps the size and moves the top to 568, just below the visible area.
    EXPECT_EQ(lastEndFrame, (Rect{0, 568, 320, 216}));
    EXPECT_FALSE(Keyboard::sharedInstance().isVisible());
}

TEST_F(TextFieldTest, DelegateVetoesEditingAndChanges) {
    auto field = View::make<TextField>();
    auto delegate = std::make_shared<LoggingDelegate>();
    field->setDelegate(delegate);
    int changed = 0;
    field->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changed; });

    delegate->allowBegin = false;
    // A veto on beginning stops the edit at its first step: the delegate is not asked about the
    // change, so the expected log has no entry for "a".
    EXPECT_FALSE(field->insertText("a"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(notifications.empty());

    delegate->allowBegin = true;
    delegate->maxLength = 3;
    EXPECT_TRUE(field->insertText("ab"));
    EXPECT_FALSE(field->insertText("cd"));  // would make 4
    EXPECT_FALSE(field->insertText("😀"));   // an emoji is two units
    // Three bytes in UTF-8 but one UTF-16 unit, so the length becomes 2 + 1 = 3 and just meets the
    // limit.
    EXPECT_TRUE(field->insertText("你"));
    EXPECT_EQ(field->text(), "ab你");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->replace({0, 1}, "x"));
    EXPECT_EQ(field->text(), "xb");
    // "ab", "你", the deletion and the replacement count; the two refused insertions do not.
    EXPECT_EQ(changed, 4);
    EXPECT_TRUE(field->insertText("\n"));  // the return key, not a character
    EXPECT_EQ(field->text(), "xb");

    delegate->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->endEditing(true));  // forced: the delegate is not asked
    EXPECT_FALSE(field->isFirstResponder());

    // Refused changes appear as well, because the delegate logs the question before answering it.
    // The deletion arrives as an empty replacement of the one unit at 2.
    const Log expected{"didBegin ",      "change 0,0 'ab'", "change 2,0 'cd'",
                       "change 2,0 '😀'", "change 2,0 '你'", "change 2,1 ''",
                       "change 0,1 'x'", "return",          "didEnd xb"};
    EXPECT_EQ(delegate->log, expected);
}

// Refuses exactly "!", which gives a test a veto on demand. "should" marks the question and "did"
// the text after the change, so a refusal is a "should" with no "did" after it.
class TextViewLog : public TextViewDelegate {
public:
    Log log;
    bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string& text) override {
        log.push_back("should '" + text + "'");
        return text != "!";
    }
    void textViewDidChange(TextView& v) override { log.push_back("did " + v.text()); }
    void textViewDidBeginEditing(TextView&) override { log.push_back("begin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("end"); }
};

TEST_F(TextFieldTest, TextViewTypesPastesAndGrowsItsContent) {
    auto textView = View::make<TextView>(Rect{0, 0, 120, 40});
    textView->setFont(Font::system(10));
    auto delegate = std::make_shared<TextViewLog>();
    textView->setDelegate(delegate);
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, kTextViewTextDidChangeNotification,
                                                    [&](const Notification&) { ++posted; });

    // A newline within longer text is inserted with it, and the delegate is asked once about the
    // whole piece.
    EXPECT_TRUE(textView->insertText("line\n"));
    EXPECT_FALSE(textView->insertText("!"));
    Pasteboard::general().setString("pasted");
    textView->paste();
    EXPECT_EQ(textView->text(), "line\npasted");
    // The typed line and the paste post once each; the refused "!" posts nothing.
    EXPECT_EQ(posted, 2);
    // Two 12-point lines plus the 8-point insets above and below.
    EXPECT_EQ(textView->contentSize().height, 40);
    EXPECT_EQ(notifications,
              (Log{kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification}));

    // Turning editing off also gives up first responder, which adds the closing "end" to the log.
    textView->setEditable(false);
    EXPECT_FALSE(textView->isFirstResponder());
    EXPECT_EQ(delegate->log, (Log{"begin", "should 'line\n'", "did line\n", "should '!'",
                                  "should 'pasted'", "did line\npasted", "end"}));
}

TEST_F(TextFieldTest, TheReturnKeyCanBeEnabledOnlyWhileThereIsText) {
    auto field = View::make<TextField>();
    auto textView = View::make<TextView>(Rect{0, 0, 120, 40});
    auto delegate = std::make_shared<TextViewLog>();
    textView->setDelegate(delegate);
    int returns = 0;
    field->addAction(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++returns; });
    EXPECT_TRUE(field->isReturnKeyEnabled());
    field->setEnablesReturnKeyAutomatically(true);
    textView->setEnablesReturnKeyAutomatically(true);

    EXPECT_FALSE(field->isReturnKeyEnabled());
    EXPECT_FALSE(field->pressReturn());
    EXPECT_FALSE(textView->isReturnKeyEnabled());
    EXPECT_FALSE(textView->pressReturn());
    // Typing a lone newline obeys the same rule as pressing the key. The delegate is not asked
    // either: the final log has no question about a newline before the one about "a".
    EXPECT_FALSE(textView->insertText("\n"));
    EXPECT_EQ(returns, 0);

    // One character enables the key in both inputs. From here they differ: the field turns the key
    // into an event, while the text view asks its delegate and inserts a newline.
    field->insertText("a");
    textView->insertText("a");
    EXPECT_TRUE(field->pressReturn());
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(textView->pressReturn());
    EXPECT_EQ(textView->text(), "a\n");
    EXPECT_EQ(delegate->log, (Log{"begin", "should 'a'", "did a", "should '\n'", "did a\n"}));
}

}  // namespace
}  // namespace sys
