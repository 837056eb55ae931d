/*
 * Opens container screens in a real window and works them by taps on the title row and drags of
 * the scroll view. The sample screens log every call of the selection hook, so the tests can check
 * both which page was chosen and how often. Time moves only by hand, which lets a test look at the
 * bar before and after its slide.
 */
#include "ui/ColumnScrollVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Animation.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/BaseNavigationController.h"
#include "ui/TNBaseTableViewController.h"
#include "ui/TitleSegmentView.h"

namespace {

// The home screens' shape: two lists under "最新" and "drapolix".
class TwoFeedsVC : public ColumnScrollVC {
public:
    std::vector<std::string> titleArray() override { return {"最新", "drapolix"}; }
    Screens vcArray() override { return {newest, scenes}; }
    void titleViewSelectedIndex(std::int64_t index) override { selections.push_back(index); }

    // Made together with the screen and kept as members, so a test can inspect the same lists that
    // vcArray hands over.
    std::shared_ptr<TNBaseTableViewController> newest =
        sys::ViewController::make<TNBaseTableViewController>();
    std::shared_ptr<TNBaseTableViewController> scenes =
        sys::ViewController::make<TNBaseTableViewController>();
    std::vector<std::int64_t> selections;
};

// Leaves the title and child hooks at their empty defaults, to try a container with no pages.
class EmptyColumnsVC : public ColumnScrollVC {
public:
    void titleViewSelectedIndex(std::int64_t index) override { selections.push_back(index); }
    std::vector<std::int64_t> selections;
};

class ColumnScrollVCTest : public testing::SandboxTest {
protected:
    // Puts the screen at the root of a navigation controller in a visible window, then runs the
    // loop until idle, so loading and the first selection are over when it returns.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = sys::ViewController::make<Screen>();
        window = std::make_shared<sys::Window>();
        window->setRootViewController(std::make_shared<BaseNavigationController>(screen));
        window->makeKeyAndVisible();
        loop().runUntilIdle();
        return screen;
    }
    // A finger lifted on the title row at `x` of its width.
    void tapTitleRow(const TitleSegmentView& row, double x) {
        // Converting to a null view gives window coordinates, which the touch dispatcher is given
        // here.
        const sys::Point at = row.convertPoint({x, 22}, nullptr);
        auto& dispatch = sys::EventDispatch::sharedInstance();
        dispatch.touchDown(window, at);
        dispatch.touchUp(at);
    }
    // A negative `dx` drags the content left, towards later pages.
    void swipeBy(sys::ScrollView& scroll, double dx) {
        scroll.beginDrag();
        scroll.dragBy(dx, 0);
        scroll.endDrag();
        // Gives the paging time to settle, so the delegate has reported the final page before the
        // checks.
        clock().advance(1);
    }

    std::shared_ptr<sys::Window> window;
};

TEST_F(ColumnScrollVCTest, LaysTheChildrenOutPageByPageAndSelectsTheFirst) {
    const auto screen = open<TwoFeedsVC>();
    const auto scroll = screen->scrollView();
    const double width = screen->view()->bounds().width();
    // Two children make the content two pages wide, and its height equals the frame's, so nothing
    // scrolls vertically.
    EXPECT_EQ(scroll->contentSize(), (sys::Size{2 * width, scroll->frame().height()}));
    EXPECT_EQ(screen->scenes->view()->frame(),
              (sys::Rect{width, 0, width, scroll->frame().height()}));
    EXPECT_EQ(screen->childViewControllers().size(), 2u);
    EXPECT_FALSE(scroll->scrollsToTop());
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_EQ(screen->navigationItem()->titleView(), screen->titleView());
    // Opening already logs page 0, which is why the logs in the later tests start with 0.
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0}));
    // Just one of the lists may answer a status-bar tap, and at first that is the first page's.
    EXPECT_TRUE(screen->newest->tableView()->scrollsToTop());
    EXPECT_FALSE(screen->scenes->tableView()->scrollsToTop());
}

TEST_F(ColumnScrollVCTest, TheTitlesSitBesideTheCentreLineWithTheBarUnderTheSelectedOne) {
    const TitleSegmentView row({"最新", "drapolix"});
    ASSERT_EQ(row.labelArray().size(), 2u);
    // "最新" is 28 points wide in the system font of 14; the line is at x 50.
    EXPECT_EQ(row.labelArray()[0]->frame(), (sys::Rect{4, 13.5, 28, 17}));
    // The titles keep equal gaps to the line at x 50: the first ends at 4 + 28 = 32 and the second
    // starts at 68, 18 points each way.
    EXPECT_EQ(row.labelArray()[1]->frame().x(), 68);
    // The bar reaches 4 points past the title on both sides, 28 + 8 = 36 wide, and ends at 41 + 3
    // = 44.
    EXPECT_EQ(row.indicator()->frame(), (sys::Rect{0, 41, 36, 3}));
    EXPECT_EQ(row.indicator()->backgroundColor(), sys::Color::rgb255(255, 100, 158));
}

TEST_F(ColumnScrollVCTest, ATapOnEitherHalfOfTheRowGoesToItsPage) {
    const auto screen = open<TwoFeedsVC>();
    // x 75 is right of the centre line at 50, so it picks the second title; x 20 further down
    // picks the first.
    tapTitleRow(*screen->titleView(), 75);
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0, 1}));
    const auto indicator = screen->titleView()->indicator();
    // The frame takes its final value at once; only the presentation frame lags behind while the
    // bar slides.
    EXPECT_EQ(indicator->frame().x(), screen->titleView()->labelArray()[1]->frame().x() - 4);
    EXPECT_EQ(sys::Animation::presentationFrame(*indicator).x(), 0) << "the bar slides over";
    clock().advance(0.3);
    EXPECT_EQ(sys::Animation::presentationFrame(*indicator).x(), indicator->frame().x());
    // One page is 320 points wide here, so this offset is the second page.
    EXPECT_EQ(screen->scrollView()->contentOffset().x, 320);
    EXPECT_FALSE(screen->newest->tableView()->scrollsToTop());
    EXPECT_TRUE(screen->scenes->tableView()->scrollsToTop());

    tapTitleRow(*screen->titleView(), 20);
    clock().advance(0.3);
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0, 1, 0}));
    EXPECT_EQ(screen->scrollView()->contentOffset().x, 0);
}

TEST_F(ColumnScrollVCTest, ASwipeSelectsThePageItEndsOn) {
    const auto screen = open<TwoFeedsVC>();
    const auto scroll = screen->scrollView();
    // 200 of 320 points is more than half a page, so paging settles on the second one.
    swipeBy(*scroll, -200);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0, 1}));
    // A swipe that springs back tells the same page again.
    swipeBy(*scroll, -60);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    // The hook runs again although the page is the same: selections are not compared with the
    // previous one, so subclasses must expect repeats.
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0, 1, 1}));
}

TEST_F(ColumnScrollVCTest, IndexesOutsideTheTitlesAreRefused) {
    const auto screen = open<TwoFeedsVC>();
    // 2 is one past the last title and -1 is before the first; neither reaches the hook.
    for (const std::int64_t index : {2, -1}) screen->titleView()->selectIndex(index, true);
    EXPECT_EQ(screen->selections, (std::vector<std::int64_t>{0}));

    const auto empty = open<EmptyColumnsVC>();
    EXPECT_TRUE(empty->titleView()->labelArray().empty());
    EXPECT_EQ(empty->titleView()->indicator(), nullptr);
    EXPECT_EQ(empty->scrollView()->contentSize().width, 0);
    // Even the selection of page 0 made while loading is refused when there are no titles.
    EXPECT_TRUE(empty->selections.empty());
}

}  // namespace
