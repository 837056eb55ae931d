/*
 * Drives the shared keyboard and checks it from three sides: the notifications it posts, the
 * touches it takes from the views beneath, and the keys it shows for each keyboard type. The
 * fixture records the three notifications in one list, in the order they arrive. The later tests
 * work through a real window and text fields: making a field first responder brings the keyboard
 * up, and touches sent to the Application reach its keys.
 */
#include "platform/uikit/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// What one keyboard notification said.
struct Posted {
    std::string name;
    Rect begin, end;
    double duration = 0;
    std::int64_t curve = 0;
    friend bool operator==(const Posted&, const Posted&) = default;
};

class KeyboardTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // One list serves all three names, so a test can check the order between different
        // notifications and not just that each one came.
        for (const char* name : {kKeyboardWillChangeFrameNotification,
                                 kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const Notification& n) {
                    posted.push_back(
                        {n.name,
                         Keyboard::rectFromValue(n.userInfo[kKeyboardFrameBeginUserInfoKey]),
                         Keyboard::rectFromValue(n.userInfo[kKeyboardFrameEndUserInfoKey]),
                         n.userInfo[kKeyboardAnimationDurationUserInfoKey].asDouble(),
                         n.userInfo[kKeyboardAnimationCurveUserInfoKey].asInt()});
                });
        }
    }
    Keyboard& keyboard() { return Keyboard::sharedInstance(); }
    std::vector<Posted> posted;
};

TEST_F(KeyboardTest, EveryChangeOfFramePostsItsFramesDurationAndCurve) {
    // The screen is 320 by 568, so the top edge is at 568 - 216 = 352, or 568 - 252 = 316 for the
    // taller mode; while down it is at 568.
    const Rect down{0, 568, 320, 216}, up{0, 352, 320, 216};
    const Rect tallDown{0, 568, 320, 252}, tallUp{0, 316, 320, 252};
    struct Step {
        const char* name;
        std::function<void(Keyboard&)> act;
        const char* shown;  // will-show or will-hide after will-change-frame; none: nothing
        Rect begin, end;
    };
    // The steps run in order on one keyboard, each starting from the state the last one left.
    // Going down therefore starts from the tall frame, and the height set while down shows only in
    // the last step.
    const Step steps[] = {
        {"comes up", [](Keyboard& k) { k.show(); }, kKeyboardWillShowNotification, down, up},
        {"another input mode", [](Keyboard& k) { k.setHeight(252); }, kKeyboardWillShowNotification,
         up, tallUp},
        {"same mode again", [](Keyboard& k) { k.setHeight(252); }, nullptr, {}, {}},
        {"goes down", [](Keyboard& k) { k.hide(); }, kKeyboardWillHideNotification, tallUp,
         tallDown},
        {"mode changed while down", [](Keyboard& k) { k.setHeight(216); }, nullptr, {}, {}},
        {"comes up in that mode", [](Keyboard& k) { k.show(); }, kKeyboardWillShowNotification,
         down, up},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops what earlier steps posted, so the comparison below covers this step alone.
        posted.clear();
        step.act(keyboard());
        if (!step.shown) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        const Posted change{kKeyboardWillChangeFrameNotification, step.begin, step.end,
                            Keyboard::kAnimationDuration, Keyboard::kAnimationCurve};
        // Both notifications carry the same frames, duration and curve; only the name differs.
        Posted shown = change;
        shown.name = step.shown;
        EXPECT_EQ(posted, (std::vector<Posted>{change, shown}));
        EXPECT_EQ(keyboard().frame(), step.end);
    }
}

TEST_F(KeyboardTest, ItsKeysTypeAndTheViewsBeneathSeeNoTouch) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
    int returns = 0;
    field->addAction(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++returns; });
    // Spans 360 to 568, under the panel that starts at 352, so the key centres lie over this
    // button and a touch passed through would count as a tap.
    auto beneath = std::make_shared<Button>(Rect{0, 360, 320, 208});
    int beneathTaps = 0;
    beneath->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++beneathTaps; });
    window->addSubview(field);
    window->addSubview(beneath);
    EXPECT_TRUE(keyboard().keys().empty());
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(keyboard().isVisible());

    auto& app = Application::shared();
    // Searches the current layout on each call, so it works only while the keyboard is up. Delete
    // and return keys carry no text and are looked up with "".
    auto keyCentre = [&](Keyboard::Key::Kind kind, const std::string& text) {
        for (const auto& key : keyboard().keys()) {
            if (key.kind == kind && key.text == text) return key.frame.center();
        }
        ADD_FAILURE() << "no key " << text;
        return Point{};
    };
    auto tap = [&](Point at) {
        app.touchDown(at);
        app.touchUp(at);
    };
    using Kind = Keyboard::Key::Kind;
    for (const char* letter : {"h", "i", " ", "q", "m"}) tap(keyCentre(Kind::Character, letter));
    EXPECT_EQ(field->text(), "hi qm");
    tap(keyCentre(Kind::Delete, ""));
    EXPECT_EQ(field->text(), "hi q");
    app.touchDown(keyCentre(Kind::Character, "a"));  // slid off onto another key
    app.touchUp(keyCentre(Kind::Character, "s"));
    // Left of the 6 point margin's inner edge and beside the space bar, so no key is hit; the
    // point is still over the button, which must not see it either.
    tap({3, 560});  // the panel between keys
    EXPECT_EQ(field->text(), "hi q");
    EXPECT_EQ(beneathTaps, 0);

    // The return key sends a line break as text; the field answers by ending its editing, which
    // the action counts, instead of storing it.
    tap(keyCentre(Kind::Return, ""));
    EXPECT_EQ(returns, 1);
    field->resignFirstResponder();
    // This point lies within the area the raised panel covered, so the tap gets through only
    // because the keyboard went down.
    tap({160, 450});  // with the keyboard down the button takes its tap
    EXPECT_EQ(beneathTaps, 1);
}

TEST_F(KeyboardTest, AFieldsKeyboardTypeChoosesThePadItsKeysType) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    const auto fieldOf = [&](KeyboardType type) {
        auto field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
        field->setKeyboardType(type);
        window->addSubview(field);
        return field;
    };
    // What the keys type and whether there is a delete and a return key.
    const auto layout = [&] {
        // Texts are joined in the order keys() gives them, so the expected strings pin the order
        // as well. Delete and return add nothing to the string and are reported by the flags.
        std::string typed;
        bool deletes = false, returns = false;
        for (const auto& key : keyboard().keys()) {
            typed += key.text;
            deletes |= key.kind == Keyboard::Key::Kind::Delete;
            returns |= key.kind == Keyboard::Key::Kind::Return;
        }
        return std::tuple{typed, deletes, returns};
    };
    struct Case {
        KeyboardType type;
        std::string typed;
        bool returns;
    };
    // The decimal point comes before 0 because it takes the left place of the last row. The space
    // ending the letter strings is the space bar. EmailAddress stands for the types with no pad of
    // their own, which get the letters.
    const Case cases[] = {
        {KeyboardType::NumberPad, "1234567890", false},
        {KeyboardType::DecimalPad, "123456789.0", false},
        {KeyboardType::Default, "qwertyuiopasdfghjklzxcvbnm ", true},
        {KeyboardType::EmailAddress, "qwertyuiopasdfghjklzxcvbnm ", true},
    };
    // From field to field the keyboard stays up and changes its keys.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Earlier fields stay in the window and are not asked to resign; the new one takes over as
        // first responder.
        const auto field = fieldOf(c.type);
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(layout(), std::tuple(c.typed, true, c.returns));
        // A touch is matched by screen position, so a key centred outside the panel could not be
        // pressed.
        for (const auto& key : keyboard().keys()) {
            EXPECT_TRUE(keyboard().frame().contains(key.frame.center()));
        }
    }

    // The pad's keys type into the field; letters from the desktop's keys or a paste do not.
    const auto amount = fieldOf(KeyboardType::DecimalPad);
    ASSERT_TRUE(amount->becomeFirstResponder());
    auto& app = Application::shared();
    for (const char* text : {"1", "2", ".", "5"}) {
        // keys() returns a copy, so typing during the loop does not disturb the iteration.
        for (const auto& key : keyboard().keys()) {
            if (key.text != text) continue;
            app.touchDown(key.frame.center());
            app.touchUp(key.frame.center());
        }
    }
    EXPECT_EQ(amount->text(), "12.5");
    struct Typed {
        KeyboardType type;
        const char* text;
        bool taken;
    };
    // A text is taken whole or not at all: "7元" leaves the number pad's field empty, although 7
    // alone would be accepted.
    for (const Typed& t :
         {Typed{KeyboardType::DecimalPad, "a", false}, Typed{KeyboardType::DecimalPad, "3", true},
          Typed{KeyboardType::NumberPad, ".", false}, Typed{KeyboardType::NumberPad, "7元", false},
          Typed{KeyboardType::NumberPad, "138", true},
          Typed{KeyboardType::Default, "a元.", true}}) {
        SCOPED_TRACE(t.text);
        // A new field for each case starts empty, so "" afterwards means the text was refused.
        const auto field = fieldOf(t.type);
        ASSERT_TRUE(field->becomeFirstResponder());
        app.insertText(t.text);
        EXPECT_EQ(field->text(), t.taken ? t.text : "");
    }
}

}  // namespace
}  // namespace sys
