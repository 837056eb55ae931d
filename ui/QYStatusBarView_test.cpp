/*
 * Checks the banner's right-aligned layout, its handling of empty messages and its click block on
 * a 320 by 20 banner. Expected positions follow from the measured width of the text.
 */
#include "ui/QYStatusBarView.h"

#include <gtest/gtest.h>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class QYStatusBarViewTest : public testing::SandboxTest {
protected:
    // The test framework builds a new fixture for each test, so no text or block carries over.
    std::shared_ptr<QYStatusBarView> banner =
        sys::View::make<QYStatusBarView>(sys::Rect{0, 0, 320, 20});
};

TEST_F(QYStatusBarViewTest, TheBackgroundFollowsTheLatestTextFromTheRightEdge) {
    EXPECT_EQ(banner->backgroundColor(), sys::Color::clear());
    EXPECT_EQ(banner->imageView()->frame(), (sys::Rect{0, 0, 0, 20}));
    EXPECT_EQ(banner->notiLabel()->font(), sys::Font::system(12));

    // "小美发来3条消息": seven characters of 12 points and one digit of 6.612: 91 x 15 rounded up.
    banner->refreshViewWithMessage("小美发来3条消息");
    EXPECT_EQ(banner->message(), "小美发来3条消息");
    EXPECT_EQ(banner->notiLabel()->frame(), (sys::Rect{209, 2.5, 91, 15}));
    EXPECT_EQ(banner->imageView()->frame(), (sys::Rect{199, 0, 121, 20}));
    const auto background = banner->imageView()->image();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->capInsets(), (sys::EdgeInsets{0, 10, 0, 50}));

    banner->refreshViewWithMessage("好");
    // One character of 12 points plus 30 makes 42, and 320 less 42 is 278; the shorter text must
    // shrink the earlier background.
    EXPECT_EQ(banner->imageView()->frame(), (sys::Rect{278, 0, 42, 20}));
    EXPECT_EQ(banner->notiLabel()->frame().x(), 288);

    // A text wider than the banner starts left of it ("x" is half the point size).
    banner->refreshViewWithMessage(std::string(60, 'x'));
    // Sixty letters of 6 points make 360, so the background is 390 wide and starts at -70.
    EXPECT_EQ(banner->imageView()->frame().x(), 320 - 360 - 30);
}

TEST_F(QYStatusBarViewTest, AnEmptyTextOnlyClearsTheLabel) {
    banner->refreshViewWithMessage("好");
    banner->refreshViewWithMessage(std::nullopt);
    EXPECT_EQ(banner->notiLabel()->text(), "");
    EXPECT_EQ(banner->message(), std::nullopt);
    // Same frame as for the one-character text, since clearing does no layout.
    EXPECT_EQ(banner->imageView()->frame(), (sys::Rect{278, 0, 42, 20}));
    banner->refreshViewWithMessage("");
    // An empty message is stored as empty, distinct from the missing one before it.
    EXPECT_EQ(banner->message(), "");
}

TEST_F(QYStatusBarViewTest, ATouchEndRunsTheClickBlock) {
    banner->touchesEnded({});  // no block: nothing
    int clicks = 0;
    banner->setClickBlock([&] { ++clicks; });
    // The start of a touch must not count as a click.
    banner->touchesBegan({});
    EXPECT_EQ(clicks, 0);
    banner->touchesEnded({});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
