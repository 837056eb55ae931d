#include "platform/uikit/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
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
    const Rect down{0, 568, 320, 216}, up{0, 352, 320, 216};
    const Rect tallDown{0, 568, 320, 252}, tallUp{0, 316, 320, 252};
    struct Step {
        const char* name;
        std::function<void(Keyboard&)> act;
        const char* shown;  // will-show or will-hide after will-change-frame; none: nothing
        Rect begin, end;
    };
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
        posted.clear();
        step.act(keyboard());
        if (!step.shown) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        const Posted change{kKeyboardWillChangeFrameNotification, step.begin, step.end,
                            Keyboard::kAnimationDuration, Keyboard::kAnimationCurve};
        Posted shown = change;
        shown.name = step.shown;
        EXPECT_EQ(posted, (std::vector<Posted>{change, shown}));
        EXPECT_EQ(keyboard().frame(), step.end);
    }
}

}  // namespace
}  // namespace sys
