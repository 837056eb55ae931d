/*
 * Drags scroll views and checks when the control starts refreshing, how it holds the content down
 * and how it gives the space back. Scroll events reach the control through an owner that is
 * delegate to both the scroll view and the control. One owner serves a plain scroll view and can
 * end refreshing at once; the other also feeds rows to a table.
 */
#include "platform/uikit/PullDownRefreshControl.h"

#include <gtest/gtest.h>

#include "platform/uikit/TableView.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// A chat-like owner: forwards its scroll view's events to the control and, when told to,
// ends refreshing as soon as it starts.
class Owner : public ScrollViewDelegate, public PullDownRefreshControlDelegate {
public:
    std::shared_ptr<PullDownRefreshControl> control;
    int starts = 0;
    bool endAtOnce = false;

    void scrollViewDidScroll(ScrollView&) override { control->scrollViewDidScroll(); }
    void scrollViewDidEndDragging(ScrollView&, bool) override {
        control->scrollViewDidEndDragging();
    }
    void pullDownRefreshControlDidStartRefreshing(PullDownRefreshControl& c) override {
        ++starts;
        // Ending inside the start callback works because the control sets its refreshing flag
        // before calling.
        if (endAtOnce) c.endRefreshing();
    }
};

class PullDownRefreshControlTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
        scroll->setContentSize({320, 1000});
        owner->control = std::make_shared<PullDownRefreshControl>();
        // The control keeps its delegate weakly while the owner holds the control strongly, so the
        // two do not keep each other alive.
        owner->control->setDelegate(owner);
        scroll->addSubview(owner->control);
        scroll->setDelegate(owner);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(PullDownRefreshControlTest, StartsOnlyWhenReleasedPastTheTriggerDistance) {
    EXPECT_EQ(owner->control->frame(), (Rect{0, -44, 320, 44}));
    // Each case must begin idle, or a refresh left over from the one before would block its start.
    owner->endAtOnce = true;
    struct Case {
        double pull;
        int starts;
    };
    // The trigger is the control's height of 44 and is inclusive: 43 falls short and 44 starts. A
    // negative pull moves the content up.
    for (const Case c : {Case{43, 0}, Case{44, 1}, Case{120, 1}, Case{-30, 0}}) {
        owner->starts = 0;
        scroll->scrollTo({0, -c.pull});
        EXPECT_EQ(owner->starts, c.starts) << "pull " << c.pull;
        // Pulled past the top the content springs back; pushed up it stays.
        EXPECT_EQ(scroll->contentOffset().y, c.pull > 0 ? 0 : -c.pull) << "pull " << c.pull;
        EXPECT_FALSE(owner->control->isRefreshing());
    }
}

TEST_F(PullDownRefreshControlTest, HoldsTheContentDownUntilEnded) {
    owner->control->setVanishesWhenSpringingBack(true);
    scroll->beginDrag();
    // 50 is past the trigger of 44, so letting go now would start refreshing.
    scroll->dragBy(0, 50);
    EXPECT_TRUE(owner->control->isArmed());
    scroll->endDrag();
    ASSERT_TRUE(owner->control->isRefreshing());
    // Idle inset 0 plus the height 44; the content settles at offset -44 instead of 0, leaving the
    // control in view.
    EXPECT_EQ(scroll->contentInset().top, 44);
    EXPECT_EQ(scroll->contentOffset().y, -44);

    // A further pull while refreshing is ignored, so the count stays at 1.
    scroll->scrollTo({0, -100});
    EXPECT_EQ(owner->starts, 1);

    owner->control->endRefreshing();
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(owner->control->isHidden());
    scroll->beginDrag();
    // A pull above 0 is enough to bring the hidden control back, well before the trigger distance.
    scroll->dragBy(0, 10);
    EXPECT_FALSE(owner->control->isHidden());
}

// A chat list: older rows are loaded above the first one while the control refreshes.
class ChatRows : public TableViewDataSource,
                 public TableViewDelegate,
                 public PullDownRefreshControlDelegate {
public:
    std::shared_ptr<PullDownRefreshControl> control;
    std::int64_t count = 20;
    int starts = 0;

    std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& p) override {
        return table.dequeueReusableCellWithIdentifier("row", p);
    }
    void scrollViewDidScroll(ScrollView&) override { control->scrollViewDidScroll(); }
    void scrollViewDidEndDragging(ScrollView&, bool) override {
        control->scrollViewDidEndDragging();
    }
    void pullDownRefreshControlDidStartRefreshing(PullDownRefreshControl&) override { ++starts; }
};

TEST_F(PullDownRefreshControlTest, OnATableTheRowsSpringBackWhenTheOlderOnesAreIn) {
    auto table = View::make<TableView>(Rect{0, 0, 320, 400});
    auto chat = std::make_shared<ChatRows>();
    chat->control = View::make<PullDownRefreshControl>();
    chat->control->setDelegate(chat);
    table->registerClass<TableViewCell>("row");
    table->setDataSource(chat);
    table->setDelegate(chat);
    table->addSubview(chat->control);
    table->layoutIfNeeded();

    table->beginDrag();
    table->dragBy(0, 60);
    table->endDrag();
    ASSERT_EQ(chat->starts, 1);
    EXPECT_EQ(table->contentOffset().y, -44);
    // Rows are 44 high and the view spans -44 to 356: 356 / 44 is just over 8, so 9 rows show.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 9u);

    // Raised before reloadData, so that the reload finds the new count.
    chat->count = 30;
    table->reloadData();
    chat->control->endRefreshing();
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    // From 0 to 400 is just over 9 rows, so a tenth shows in part.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10u);
    // 30 rows of 44 make 1320; the control lies above offset 0 and adds nothing.
    EXPECT_EQ(table->contentSize().height, 30 * 44);
}

}  // namespace
}  // namespace sys
