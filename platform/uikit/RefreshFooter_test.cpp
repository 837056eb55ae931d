#include "platform/uikit/RefreshFooter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class RefreshFooterTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
        scroll->setContentSize({320, 1000});
        footer = RefreshFooter::install(*scroll, [this] { ++loads; });
    }
    // One drag: the finger moves by each step (positive: the content moves down), then lifts.
    void drag(const std::vector<double>& steps) {
        scroll->beginDrag();
        for (double dy : steps) scroll->dragBy(0, dy);
        scroll->endDrag();
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RefreshFooter> footer;
    int loads = 0;
};

TEST_F(RefreshFooterTest, FiresOnceWhenReleasedWithTheFooterPulledIntoView) {
    struct Case {
        const char* name;
        std::vector<double> steps;  // from the end of the content (offset 600)
        int loads;
    };
    const std::vector<Case> cases = {
        {"short of the footer", {-43}, 0},
        {"the whole footer", {-44}, 1},
        {"past it twice in one drag", {-60, 30, -30}, 1},
        {"past it and back", {-60, 40}, 0},
    };
    for (const Case& c : cases) {
        loads = 0;
        footer->endRefreshing();
        scroll->setContentOffset({0, 600});
        drag(c.steps);
        EXPECT_EQ(loads, c.loads) << c.name;
        EXPECT_EQ(footer->isRefreshing(), c.loads > 0) << c.name;
    }
}

TEST_F(RefreshFooterTest, StaysInViewWhileRefreshingAndFiresNothingMore) {
    EXPECT_EQ(footer->frame(), (Rect{0, 1000, 320, RefreshFooter::kHeight}));
    scroll->scrollTo({0, 650});
    ASSERT_EQ(loads, 1);
    EXPECT_EQ(footer->stateLabel()->text(), "正在加载数据");
    EXPECT_EQ(scroll->contentInset().bottom, RefreshFooter::kHeight);
    EXPECT_EQ(scroll->contentOffset().y, 644);

    scroll->scrollTo({0, 700});
    footer->beginRefreshing();
    EXPECT_EQ(loads, 1);

    footer->endRefreshing();
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->contentOffset().y, 600);
    EXPECT_EQ(footer->state(), RefreshFooter::State::Idle);

    // New content moves the footer to its end.
    scroll->setContentSize({320, 1500});
    EXPECT_EQ(footer->frame().y(), 1500);
}

TEST_F(RefreshFooterTest, ShortContentIsPulledFromTheBottomOfTheView) {
    scroll->setContentSize({320, 100});
    scroll->setAlwaysBounceVertical(true);
    EXPECT_EQ(footer->frame().y(), 400);
    scroll->scrollTo({0, 44});
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(scroll->contentOffset().y, 44);
    footer->endRefreshing();
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(RefreshFooterTest, InstallReplacesTheCallbackAndRemoveTakesTheFooterOff) {
    int other = 0;
    EXPECT_EQ(RefreshFooter::install(*scroll, [&] { ++other; }), footer);
    footer->beginRefreshing();
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(other, 1);

    RefreshFooter::remove(*scroll);
    EXPECT_EQ(RefreshFooter::installedOn(*scroll), nullptr);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    scroll->scrollTo({0, 700});
    EXPECT_EQ(other, 1);
}

TEST_F(RefreshFooterTest, NoMoreDataIgnoresPullsUntilReset) {
    footer->endRefreshingWithNoMoreData();
    scroll->scrollTo({0, 700});
    footer->beginRefreshing();
    EXPECT_EQ(loads, 0);
    footer->resetNoMoreData();
    scroll->scrollTo({0, 700});
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace sys
