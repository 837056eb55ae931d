/*
 * Drives the share panel through its public calls, simulated taps and a test clock. Each test
 * creates a panel over a 320 by 568 key window, shows or hides it, and advances the clock or runs
 * the loop until the slide's completion has had its turn. The checks then look at three results:
 * the sheet's y, whether the panel still has a superview, and which tags reached the block.
 */
#include "rewards/ShareView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

// The window's size fixes the expected positions: a hidden sheet has y 568 and a shown one 568 -
// 210 = 358.
class ShareViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    std::shared_ptr<sys::Window> window;
};

TEST_F(ShareViewTest, ATargetHidesThePanelThenTellsItsTag) {
    std::vector<std::string> events;
    // Declared before it is assigned because the block captures it by reference and reads it when
    // a tile is tapped, by which time create() has returned.
    std::shared_ptr<ShareView> panel;
    panel = ShareView::create({0, 64, 320, 504}, window, [&](std::int64_t tag) {
        // The suffix is added only if the sheet's frame is already at the hidden position when the
        // block runs, which pins the order of hiding first and telling second.
        events.push_back("chose " + std::to_string(tag) +
                         (panel->sheet()->frame().y() == 568 ? " hidden" : ""));
    });
    EXPECT_EQ(panel->superview(), window);
    EXPECT_EQ(panel->frame(), window->bounds()) << "it covers the whole window";
    EXPECT_EQ(panel->sheet()->frame().y(), 568) << "below the screen until shown";
    panel->shareViewShow(true, true);
    clock().advance(ShareView::kSlideDuration);
    EXPECT_EQ(panel->sheet()->frame().y(), 568 - ShareView::kSheetHeight);

    std::dynamic_pointer_cast<sys::Button>(
        panel->sheet()->viewWithTag(ShareView::kWeChatMomentsTag))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(events, (std::vector<std::string>{"chose 102 hidden"}));
    EXPECT_EQ(panel->superview(), window) << "still sliding out";
    // The tap started a second slide of 0.3 seconds; only its completion takes the panel off the
    // window.
    clock().advance(ShareView::kSlideDuration);
    EXPECT_EQ(panel->superview(), nullptr);
}

// Covers both outcomes of the completion's check on the latest wish: a hide whose animation is cut
// off must still remove the panel, while a hide overtaken by a show must not.
TEST_F(ShareViewTest, AHideCutShortStillRemovesThePanelButAShowKeepsIt) {
    const auto panel = ShareView::create({0, 0, 320, 568}, window, nullptr);
    panel->shareViewShow(true, false);
    panel->shareViewShow(false, true);
    // Ends the slide early without moving the clock, so the removal can only come from the
    // completion of the interrupted hide.
    panel->sheet()->removeAllAnimations();
    loop().runUntilIdle();
    EXPECT_EQ(panel->superview(), nullptr);

    const auto again = ShareView::create({0, 0, 320, 568}, window, nullptr);
    // The two calls follow each other with no time in between, so the hide's completion finds the
    // panel wanted again.
    again->shareViewShow(false, true);
    again->shareViewShow(true, true);
    clock().advance(ShareView::kSlideDuration);
    loop().runUntilIdle();
    EXPECT_EQ(again->superview(), window) << "shown again before the hide ended";
}

TEST_F(ShareViewTest, TheBlurCoversTheWindowAndATapOnItClosesWithoutAChoice) {
    auto below = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 568});
    below->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    window->addSubview(below);
    int chosen = 0;
    // A null superview and a frame of 100 by 100 show that neither matters while a key window
    // exists: the picture still has the window's bounds.
    const auto panel =
        ShareView::create({0, 64, 100, 100}, nullptr, [&](std::int64_t) { ++chosen; });
    ASSERT_TRUE(panel->blurredPicture()->image()) << "taken of the window, not of a view";
    EXPECT_EQ(panel->blurredPicture()->frame(), window->bounds());
    EXPECT_EQ(panel->sheet()->frame().y(), 568);
    panel->shareViewShow(true, true);
    clock().advance(ShareView::kSlideDuration);

    // The picture is no button, so the tap ends in the panel's touchesEnded, which closes it
    // without running the block.
    sys::EventDispatch::sharedInstance().tap(panel->blurredPicture());
    EXPECT_EQ(chosen, 0);
    clock().advance(ShareView::kSlideDuration);
    EXPECT_EQ(panel->superview(), nullptr) << "the blur goes with the panel";

    // An empty frame and a null block are accepted. With a duration of 0 the clock need not
    // advance; running the loop is enough for the removal.
    const auto unanimated = ShareView::create({}, nullptr, nullptr);
    unanimated->shareViewShow(false, false);
    loop().runUntilIdle();
    EXPECT_EQ(unanimated->superview(), nullptr);
}

TEST_F(ShareViewTest, EachTargetShowsItsOwnIconAboveItsTitle) {
    const auto panel = ShareView::create({}, window, nullptr);
    // A set drops repeats, so a size of 4 at the end proves that no two tiles share a picture
    // name.
    std::set<std::string> icons;
    for (const std::int64_t tag : {ShareView::kWeChatFriendsTag, ShareView::kWeChatMomentsTag,
                                   ShareView::kQZoneTag, ShareView::kSavePictureTag}) {
        SCOPED_TRACE(tag);
        const auto button =
            std::dynamic_pointer_cast<sys::Button>(panel->sheet()->viewWithTag(tag));
        ASSERT_TRUE(button);
        // Lays the button out now, so that the title label has its final frame before it is
        // compared with the icon's.
        button->layoutSubviews();
        std::shared_ptr<sys::ImageView> icon;
        for (const auto& subview : button->subviews()) {
            const auto picture = std::dynamic_pointer_cast<sys::ImageView>(subview);
            // Image views without a picture are passed over, so that one of those among the
            // button's subviews is not mistaken for the icon.
            if (picture && picture->image()) icon = picture;
        }
        ASSERT_TRUE(icon) << "the icon picture is in the bundle";
        icons.insert(icon->image()->name());
        const sys::Rect title = button->titleLabel()->frame();
        EXPECT_FALSE(button->titleLabel()->text().empty());
        EXPECT_LE(icon->frame().maxY(), title.minY());
        EXPECT_LE(title.maxY(), button->bounds().maxY());
        EXPECT_GE(icon->frame().minY(), 0);
    }
    EXPECT_EQ(icons.size(), 4U);
}

TEST_F(ShareViewTest, TheQQZoneTileSitsBesideTheOthersAndTellsItsTag) {
    std::vector<std::int64_t> chosen;
    const auto panel =
        ShareView::create({}, window, [&](std::int64_t tag) { chosen.push_back(tag); });
    panel->shareViewShow(true, false);
    loop().runUntilIdle();
    const auto tile = panel->qqzoneView();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->superview(), panel->sheet());
    EXPECT_FALSE(tile->isHidden());
    // In a 320-wide sheet the tile starts at 166.4 and ends at 230.4, and its bottom is at 48 + 64
    // = 112 of the sheet's 210.
    EXPECT_LE(tile->frame().maxX(), panel->sheet()->bounds().maxX());
    EXPECT_LE(tile->frame().maxY(), panel->sheet()->bounds().maxY());
    // These two buttons are direct children of the sheet, as the tile is, so their frames share
    // one coordinate space and can be compared.
    for (const std::int64_t other : {ShareView::kWeChatFriendsTag, ShareView::kWeChatMomentsTag}) {
        const auto button = panel->sheet()->viewWithTag(other);
        EXPECT_FALSE(button->frame().intersects(tile->frame())) << other;
    }
    EXPECT_FALSE(panel->downloadView()->frame().intersects(tile->frame()));

    // The button lies inside the tile's wrapper, so it is looked up from there and tapped through
    // event dispatch, not by sending its action directly.
    sys::EventDispatch::sharedInstance().tap(tile->viewWithTag(ShareView::kQZoneTag));
    EXPECT_EQ(chosen, std::vector<std::int64_t>{ShareView::kQZoneTag});
    EXPECT_EQ(ShareView::shareTypeOfTag(ShareView::kQZoneTag), 6);
}

}  // namespace
