/*
 * Checks how an action sheet is put together from an optional title, a description view and button
 * items, and how it behaves from show() until it leaves the window. The fixture supplies a key
 * window and items whose actions write their title into a shared list, so a test can tell which
 * actions ran. Animations follow a clock that the tests advance by hand: show the sheet, let the
 * 0.3 second slide pass, press a button, then advance again before expecting the sheet to be gone.
 */
#include "ui/TNActionSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/TNButtonItem.h"
#include "ui/UIButton_ActionItem.h"

namespace {

class TNActionSheetTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // show() takes no window argument, so the sheet has to find this one; it must be key
        // before a test shows a sheet.
        window = std::make_shared<sys::Window>();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<TNButtonItem> item(const std::string& title) {
        return TNButtonItem::itemWithTitle(title, [this, title] { ran.push_back(title); });
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves this helper without
    // stopping the calling test. The token is derived from the id, so users "7" and "8" get
    // different ones.
    static void signIn(const std::string& uid) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        user->setAccessToken("token-" + uid);
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    }
    static std::vector<std::string> titles(const TNActionSheet& sheet) {
        std::vector<std::string> out;
        for (const auto& button : sheet.buttons()) out.push_back(button->title());
        return out;
    }

    std::shared_ptr<sys::Window> window;
    std::vector<std::string> ran;
};

TEST_F(TNActionSheetTest, ASheetWithoutItemsIsNotMade) {
    EXPECT_EQ(TNActionSheet::create("标题", nullptr, nullptr, nullptr, {}), nullptr);
    // A null entry in the list does not count as an item, so this is as empty as the list above.
    EXPECT_EQ(TNActionSheet::create(std::nullopt, nullptr, nullptr, nullptr, {nullptr}), nullptr);
}

TEST_F(TNActionSheetTest, TheDestructiveItemComesFirstAndTheCancelItemLast) {
    const auto sheet = TNActionSheet::create(std::nullopt, nullptr, item("删除"), item("取消"),
                                             {item("置顶"), item("归位")});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"删除", "置顶", "归位", "取消"}));
    for (std::size_t i = 0; i < sheet->buttons().size(); ++i) {
        // Buttons are 40 high with a gap of 10, hence the step of 50: the fourth one starts at 20
        // + 3 * 50 = 170. Side margins of 30 leave 260 of the 320 points.
        EXPECT_EQ(sheet->buttons()[i]->frame(),
                  (sys::Rect{30, 20 + 50 * static_cast<double>(i), 260, 40}));
        EXPECT_EQ(actionItem(*sheet->buttons()[i])->title(), titles(*sheet)[i]);
    }
    // This is 230: the last button ends at 170 + 40 = 210, which leaves the same 20 points below
    // it as above the first.
    EXPECT_EQ(sheet->contentView()->frame().height(), 20 + 4 * 50 + 10);
    EXPECT_EQ(sheet->frame(), (sys::Rect{0, 0, 320, 568}));
    EXPECT_EQ(sheet->backgroundButton()->backgroundColor(), sys::Color::white(0, 0.5));
}

TEST_F(TNActionSheetTest, TwoItemsMakeAPanelOf130Points) {
    const auto sheet =
        TNActionSheet::create("", nullptr, nullptr, item("取消"), {item("保存图片")});
    EXPECT_EQ(sheet->contentView()->frame().height(), 130);
    // An empty title counts as no title: it must add no label, and the height of 20 + 2 * 50 + 10
    // = 130 leaves no room for one.
    for (const auto& view : sheet->contentView()->subviews()) {
        EXPECT_EQ(std::dynamic_pointer_cast<sys::Label>(view), nullptr) << "an empty title";
    }
}

TEST_F(TNActionSheetTest, TheTitleAndADescriptionCutTo120PointsComeAboveTheButtons) {
    auto description = std::make_shared<sys::View>(sys::Rect{0, 0, 260, 300});
    const auto sheet = TNActionSheet::create("这个我应该能穿吧？向女神求建议", description, nullptr,
                                             item("取消"), {});
    const auto title = std::dynamic_pointer_cast<sys::Label>(
        sheet->contentView()->findByText("这个我应该能穿吧？向女神求建议"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->frame().x(), 30);
    EXPECT_EQ(title->frame().width(), 260);
    // The title starts at 20 and is followed by a gap of 10. Its own height depends on the text,
    // so it is read back here and not written as a number.
    const double titleBottom = 20 + title->frame().height() + 10;
    // The description sits in a container that clips, so 180 of its 300 points are hidden. The
    // first button follows after the 120 visible points and a gap of 10, hence the 130 below.
    const auto container = description->superview();
    EXPECT_EQ(container->frame(), (sys::Rect{30, titleBottom, 260, 120}));
    EXPECT_TRUE(container->clipsToBounds());
    EXPECT_EQ(sheet->buttons()[0]->frame().y(), titleBottom + 130);
}

TEST_F(TNActionSheetTest, ButtonsTakeTheirLookFromTheirKind) {
    // Both items get the same colour to show that the kind of button decides: the destructive one
    // keeps its background image and ignores the colour, while the plain one is filled with it and
    // has no image.
    auto coloured = item("删除");
    coloured->setColor(sys::Color::rgb255(0, 128, 0));
    auto plainColoured = item("上调权重");
    plainColoured->setColor(sys::Color::rgb255(0, 128, 0));
    const auto sheet =
        TNActionSheet::create(std::nullopt, nullptr, coloured, item("取消"), {plainColoured});
    const auto& destructive = sheet->buttons()[0];
    ASSERT_NE(destructive->backgroundImage(sys::ControlState::Normal), nullptr);
    EXPECT_EQ(destructive->backgroundImage(sys::ControlState::Normal)->capInsets(),
              (sys::EdgeInsets{1, 1, 1, 1}));
    EXPECT_NE(destructive->backgroundImage(sys::ControlState::Highlighted), nullptr);
    EXPECT_EQ(destructive->backgroundColor(), std::nullopt);
    EXPECT_EQ(sheet->buttons()[1]->backgroundColor(), sys::Color::rgb255(0, 128, 0));
    EXPECT_EQ(sheet->buttons()[1]->backgroundImage(sys::ControlState::Normal), nullptr);
    EXPECT_NE(sheet->buttons()[2]->backgroundImage(sys::ControlState::Normal), nullptr);
}

// Touches come back when the slide ends, also when its session ended meanwhile: the screens
// that follow would otherwise take none.
TEST_F(TNActionSheetTest, ThePanelSlidesUpWhileTheAppIgnoresTouches) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn("8"); })) {
        SCOPED_TRACE(c.name);
        signIn("7");
        const auto sheet =
            TNActionSheet::create(std::nullopt, nullptr, nullptr, item("取消"), {item("保存图片")});
        sheet->show();
        EXPECT_EQ(sheet->superview(), window);
        // The frame holds the final position at once, 568 - 130 = 438, while the presented frame
        // still starts at 568, just below the bottom edge.
        EXPECT_EQ(sheet->contentView()->frame().y(), 568 - 130);
        EXPECT_EQ(sys::Animation::presentationFrame(*sheet->contentView()).y(), 568);
        EXPECT_TRUE(sys::Application::shared().isIgnoringInteractionEvents());
        // The session changes 0.1 seconds into the slide; the 0.2 seconds after it complete the
        // 0.3, so the end of the animation falls under the changed session.
        clock().advance(0.1);
        c.meanwhile();
        clock().advance(0.2);
        EXPECT_FALSE(sys::Application::shared().isIgnoringInteractionEvents());
        EXPECT_EQ(sheet->backgroundButton()->alpha(), 1);
        // The window is shared by the cases of the loop, so the sheet is taken out before the next
        // one.
        sheet->removeFromSuperview();
    }
}

TEST_F(TNActionSheetTest, AButtonClosesTheSheetAndRunsItsActionAtOnce) {
    auto silent = TNButtonItem::itemWithTitle("归位", nullptr);
    // The strong pointer ends with the block below, so a successful lock() afterwards proves that
    // the window owns the shown sheet.
    std::weak_ptr<TNActionSheet> weakSheet;
    {
        const auto sheet =
            TNActionSheet::create(std::nullopt, nullptr, item("删除"), item("取消"), {silent});
        sheet->show();
        weakSheet = sheet;
    }
    clock().advance(0.3);
    const auto sheet = weakSheet.lock();
    ASSERT_NE(sheet, nullptr) << "the window keeps a shown sheet";
    sys::EventDispatch::sharedInstance().tap(sheet->buttons()[0]);
    EXPECT_EQ(ran, (std::vector<std::string>{"删除"}));
    EXPECT_EQ(sheet->superview(), window) << "still sliding out";
    clock().advance(0.3);
    EXPECT_EQ(sheet->superview(), nullptr);

    // An item without an action only closes its sheet.
    const auto other = TNActionSheet::create(std::nullopt, nullptr, nullptr, nullptr, {silent});
    other->show();
    clock().advance(0.3);
    other->buttons()[0]->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(0.3);
    EXPECT_EQ(other->superview(), nullptr);
    // Still the one entry from the first sheet: the item without an action added nothing.
    EXPECT_EQ(ran.size(), 1u);
}

// A sheet shown for one person does nothing for the next: after its session ended, a button
// only closes it.
TEST_F(TNActionSheetTest, AButtonActsOnlyUnderTheSessionTheSheetWasShownUnder) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn("8"); })) {
        SCOPED_TRACE(c.name);
        signIn("7");
        // The fixture lives through the whole loop, so the titles of the previous case have to go
        // first.
        ran.clear();
        const auto sheet =
            TNActionSheet::create(std::nullopt, nullptr, item("删除"), item("取消"), {});
        sheet->show();
        clock().advance(0.3);
        // The change falls between show() and the tap, so the sheet has to compare the session it
        // was shown under with the one at the time of the tap.
        c.meanwhile();
        sys::EventDispatch::sharedInstance().tap(sheet->buttons()[0]);
        clock().advance(0.3);
        EXPECT_EQ(sheet->superview(), nullptr) << "the button closes it either way";
        EXPECT_EQ(ran, c.stands ? std::vector<std::string>{"删除"} : std::vector<std::string>{});
    }
}

TEST_F(TNActionSheetTest, ATapOnTheDimmedBackgroundRunsNoAction) {
    const auto sheet =
        TNActionSheet::create(std::nullopt, nullptr, nullptr, item("取消"), {item("保存图片")});
    sheet->show();
    clock().advance(0.3);
    auto& dispatch = sys::EventDispatch::sharedInstance();
    // The panel is 130 high and starts at y = 438, so a touch at y = 100 lands on the dimmed
    // background above it.
    dispatch.touchDown(window, {160, 100});
    dispatch.touchUp({160, 100});
    clock().advance(0.3);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
