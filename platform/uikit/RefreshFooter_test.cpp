/*
 * Checks the footer against real scroll views, with drags that stop short of, reach or pass its
 * height. The fixture installs a footer whose callback counts loads, and the tests compare that
 * count with the state, inset, offset and frame that follow. Further tests cover short content, a
 * replaced callback, removal during a refresh, the state without more data, and a collection view
 * that grows inside the callback.
 */
#include "platform/uikit/RefreshFooter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class RefreshFooterTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // A view 400 high over content of 1000 rests at offset 600 at most, and the footer is
        // fully visible from 644.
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
    // A step of -44 takes the offset from 600 to 644. In the third case the offset goes to 660,
    // 630 and 660, so the footer is armed, disarmed and armed again, yet the single release fires
    // once.
    const std::vector<Case> cases = {
        {"short of the footer", {-43}, 0},
        {"the whole footer", {-44}, 1},
        {"past it twice in one drag", {-60, 30, -30}, 1},
        {"past it and back", {-60, 40}, 0},
    };
    for (const Case& c : cases) {
        loads = 0;
        // The cases share one footer, so a refresh begun by the case before is ended, and its
        // inset removed, before the offset is set.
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
    // The bottom inset moves the furthest resting offset to 1000 + 44 - 400 = 644.
    EXPECT_EQ(scroll->contentOffset().y, 644);

    scroll->scrollTo({0, 700});
    // Neither a second pull nor a direct call may run the callback during a refresh.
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
    // The content is shorter than the view, so it needs bouncing switched on to be pulled at all.
    scroll->setAlwaysBounceVertical(true);
    EXPECT_EQ(footer->frame().y(), 400);
    scroll->scrollTo({0, 44});
    EXPECT_EQ(loads, 1);
    // The inset is 344 here, and 100 + 344 - 400 = 44 keeps the footer in view.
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

    // The replaced callback did not end the refresh, so the zero inset below shows that removal
    // did.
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

// The goods grid loading its next page from the footer.
class GoodsPages : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    std::int64_t count = 8;
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("goods", p);
    }
};

TEST_F(RefreshFooterTest, OnACollectionViewTheNextPageKeepsTheContentWhereItIs) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({145, 200});
    layout->setSectionInset({10, 10, 10, 10});
    auto grid = View::make<CollectionView>(Rect{0, 0, 320, 568}, layout);
    auto goods = std::make_shared<GoodsPages>();
    grid->registerClass<CollectionViewCell>("goods");
    grid->setDataSource(goods);
    grid->setDelegate(goods);
    // Declared ahead of install, because the callback captures it by reference and uses it later.
    std::shared_ptr<RefreshFooter> gridFooter;
    gridFooter = RefreshFooter::install(*grid, [&] {
        goods->count += 8;
        grid->reloadData();
        gridFooter->endRefreshing();
    });
    grid->layoutIfNeeded();
    ASSERT_EQ(grid->contentSize().height, 850);  // 4 lines of 200, 10 apart, insets 10
    EXPECT_EQ(gridFooter->frame().y(), 850);

    grid->scrollTo({0, 850 - 568 + RefreshFooter::kHeight});
    // Sixteen items in two columns make 8 lines: 8 * 200 + 7 * 10 + 20 = 1690.
    EXPECT_EQ(grid->contentSize().height, 1690);
    EXPECT_EQ(gridFooter->frame().y(), 1690);
    EXPECT_EQ(grid->contentInset().bottom, 0);
    // The offset of 326 is well inside the longer content, so taking the footer's room away
    // doesn't pull it back.
    EXPECT_EQ(grid->contentOffset().y, 850 - 568 + RefreshFooter::kHeight);
    EXPECT_EQ(gridFooter->state(), RefreshFooter::State::Idle);
    // The view ends at 326 + 568 = 894. The fifth line starts at 850 and holds items 8 and 9; the
    // sixth starts at 1060.
    EXPECT_EQ(grid->indexPathsForVisibleItems().back(), (IndexPath{0, 9}));
}

}  // namespace
}  // namespace sys
