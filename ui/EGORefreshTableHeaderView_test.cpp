/*
 * Drives a pull-to-refresh header through a scroll view and checks its state, labels, ring and the
 * top inset it gives the scroll view. A drag reaches Owner as the scroll view's delegate, Owner
 * hands it to the header, and the header asks Owner back whether a load is running and when the
 * last one was. The end of a load is told to the header by a direct call, and the inset is given
 * back later, on the run loop.
 */
#include "ui/EGORefreshTableHeaderView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/DeviceLocale.h"

namespace {

// 2023-11-15 06:13:20 in Shanghai.
constexpr sys::Date kLastUpdate{1700000000};

// A list owner as the list screens are: it forwards its scroll view's events to the header.
class Owner : public EGORefreshTableHeaderDelegate, public sys::ScrollViewDelegate {
public:
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) override {
        // The flag stays up until a test clears it, so after one trigger the owner goes on
        // answering that it is loading.
        ++refreshes;
        loading = true;
    }
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        return loading;
    }
    std::optional<sys::Date> egoRefreshTableHeaderDataSourceLastUpdated(
        EGORefreshTableHeaderView&) override {
        return lastUpdated;
    }
    void scrollViewDidScroll(sys::ScrollView& scrollView) override {
        header->egoRefreshScrollViewDidScroll(scrollView);
    }
    void scrollViewDidEndDragging(sys::ScrollView& scrollView, bool) override {
        header->egoRefreshScrollViewDidEndDragging(scrollView);
    }

    // Must be set before the first scroll event, because both forwarding methods dereference it
    // without a check.
    std::shared_ptr<EGORefreshTableHeaderView> header;
    int refreshes = 0;
    bool loading = false;
    std::optional<sys::Date> lastUpdated;
};

class EGORefreshTableHeaderViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Pins zone and locale so the formatted date does not depend on the machine: 1700000000 is
        // 22:13:20 UTC on 14 November, and Shanghai is eight hours ahead.
        DeviceLocale::sharedInstance().setTimeZoneId("Asia/Shanghai");
        DeviceLocale::sharedInstance().setLocaleId("zh_CN");
        build();
    }

    // A fresh scroll view with a header and its owner.
    void build() {
        scroll = std::make_shared<sys::ScrollView>(sys::Rect{0, 0, 320, 504});
        scroll->setContentSize({320, 1000});
        // With y at -504 and a height of 504 the header ends where the content begins, so it comes
        // into sight only when the content is pulled down.
        header = sys::View::make<EGORefreshTableHeaderView>(sys::Rect{0, -504, 320, 504});
        owner = std::make_shared<Owner>();
        // Owner gets the header before it becomes the scroll view's delegate, so no forwarded
        // event meets a null header.
        owner->header = header;
        header->setDelegate(owner);
        scroll->addSubview(header);
        scroll->setDelegate(owner);
    }

    // Pulls the content `points` down and lets go.
    void pullAndRelease(double points) {
        scroll->beginDrag();
        scroll->dragBy(0, points);
        scroll->endDrag();
    }
    double topInset() const { return scroll->contentInset().top; }

    std::shared_ptr<sys::ScrollView> scroll;
    std::shared_ptr<EGORefreshTableHeaderView> header;
    std::shared_ptr<Owner> owner;
};

TEST_F(EGORefreshTableHeaderViewTest, IsBuiltAboveTheContentInTheNormalState) {
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kNormal);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新...");
    // The parts sit near the header's bottom edge, which a pull uncovers first: 456 is 48 above
    // 504, and 474 is 30 above it.
    EXPECT_EQ(header->statusLabel()->frame(), (sys::Rect{0, 456, 320, 20}));
    EXPECT_EQ(header->lastUpdatedLabel()->frame(), (sys::Rect{0, 474, 320, 20}));
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "");
    EXPECT_EQ(header->ringView()->frame(), (sys::Rect{25, 459, 30, 30}));
    EXPECT_EQ(header->autoresizingMask(), sys::AutoresizingFlexibleWidth);
}

TEST_F(EGORefreshTableHeaderViewTest, ReleasingAtTheTriggerDistanceRefreshes) {
    struct Case {
        double pull;
        int refreshes;
        std::int32_t state;
        double inset;
    };
    // 64 and 65 are the two sides of the trigger, and 120 shows that the held inset does not grow
    // with the pull.
    for (const Case& c : {Case{64, 0, EGORefreshTableHeaderView::kNormal, 0},
                          Case{65, 1, EGORefreshTableHeaderView::kLoading, 60},
                          Case{120, 1, EGORefreshTableHeaderView::kLoading, 60}}) {
        SCOPED_TRACE(c.pull);
        // Starts over, since a case that refreshed leaves the owner loading and the inset at 60.
        build();
        pullAndRelease(c.pull);
        EXPECT_EQ(owner->refreshes, c.refreshes);
        EXPECT_EQ(header->state(), c.state);
        EXPECT_EQ(topInset(), c.inset);
        EXPECT_EQ(scroll->contentOffset().y, -c.inset);
    }
}

TEST_F(EGORefreshTableHeaderViewTest, ArmsPastTheTriggerAndDisarmsOnTheWayBack) {
    scroll->beginDrag();
    scroll->dragBy(0, 66);
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kPulling);
    EXPECT_EQ(header->statusLabel()->text(), "松开即可刷新...");
    // 66 less 30 leaves 36, under the trigger, so the release that follows must not refresh.
    scroll->dragBy(0, -30);
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kNormal);
    scroll->endDrag();
    EXPECT_EQ(owner->refreshes, 0);
}

TEST_F(EGORefreshTableHeaderViewTest, WhileTheOwnerLoadsPullingNeitherArmsNorRefreshes) {
    // Only the owner is loading here while the header is still in Normal, so the header has to ask
    // its delegate.
    owner->loading = true;
    scroll->beginDrag();
    scroll->dragBy(0, 90);
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kNormal);
    scroll->endDrag();
    EXPECT_EQ(owner->refreshes, 0);
    EXPECT_EQ(topInset(), 0);
}

TEST_F(EGORefreshTableHeaderViewTest, TheLoadingInsetFollowsTheContentBetweenZeroAndSixty) {
    pullAndRelease(70);
    ASSERT_EQ(header->state(), EGORefreshTableHeaderView::kLoading);
    // While loading, the inset is the negated offset held to 0..60: -20 gives 20, 30 gives 0, and
    // the long pull below gives 60.
    scroll->setContentOffset({0, -20});
    EXPECT_EQ(topInset(), 20);
    scroll->setContentOffset({0, 30});
    EXPECT_EQ(topInset(), 0);
    scroll->beginDrag();
    scroll->dragBy(0, 200);
    EXPECT_EQ(topInset(), 60);
}

TEST_F(EGORefreshTableHeaderViewTest, FinishingReturnsToNormalAndGivesTheInsetBackLater) {
    pullAndRelease(70);
    header->egoRefreshScrollViewDataSourceDidFinishedLoading(scroll.get());
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kNormal);
    // The state changes at once, but the inset is released only when the loop runs.
    EXPECT_EQ(topInset(), 60);
    loop().runUntilIdle();
    EXPECT_EQ(topInset(), 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // Without this the second pull would not refresh, as the owner would still report a load.
    owner->loading = false;
    pullAndRelease(70);
    // With no scroll view passed, the finish leaves the header in Loading.
    header->egoRefreshScrollViewDataSourceDidFinishedLoading(nullptr);
    EXPECT_EQ(header->state(), EGORefreshTableHeaderView::kLoading);
}

TEST_F(EGORefreshTableHeaderViewTest, AFinishWhileTheLetGoContentStillMovesClosesTheHeader) {
    const auto window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 504});
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    // A finger pulls the content down and lets go; the content coasts to where the header
    // holds it while the list loads.
    sys::EventDispatch::sharedInstance().pan(scroll, {0, 100}, clock());
    ASSERT_EQ(header->state(), EGORefreshTableHeaderView::kLoading);
    ASSERT_EQ(topInset(), 60);

    // The list answers before the content came to rest.
    clock().advance(0.05);
    loop().runUntilIdle();
    header->egoRefreshScrollViewDataSourceDidFinishedLoading(scroll.get());
    // Twenty steps of 0.05 make one second, with the loop run after each so that timed work
    // happens in turn.
    for (int step = 0; step < 20; ++step) {
        clock().advance(0.05);
        loop().runUntilIdle();
    }
    EXPECT_EQ(topInset(), 0);
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the header closes without another touch";
}

TEST_F(EGORefreshTableHeaderViewTest, TheRingTurnsOnlyWhileLoading) {
    EXPECT_EQ(header->ringView()->animationForKey("circle"), nullptr);
    header->setState(EGORefreshTableHeaderView::kLoading);
    EXPECT_NE(header->ringView()->animationForKey("circle"), nullptr);
    EXPECT_EQ(header->statusLabel()->text(), "加载中...");
    header->setState(EGORefreshTableHeaderView::kNormal);
    EXPECT_EQ(header->ringView()->animationForKey("circle"), nullptr);
    // The state is a plain integer: 7 is stored as given, and the label reads as it does in
    // Normal.
    header->setState(7);
    EXPECT_EQ(header->state(), 7);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新...");
}

TEST_F(EGORefreshTableHeaderViewTest, TheLastUpdatedLineIsShownAndStored) {
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "");
    EXPECT_FALSE(sys::UserDefaults::standard().stringForKey("EGORefreshTableView_LastRefresh"));

    owner->lastUpdated = kLastUpdate;
    // Entering Normal is enough to refresh the line. What gets stored is the finished text, not
    // the date.
    header->setState(EGORefreshTableHeaderView::kNormal);
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "上次更新: 11/15/2023 06:13:AM");
    EXPECT_EQ(sys::UserDefaults::standard().stringForKey("EGORefreshTableView_LastRefresh"),
              "上次更新: 11/15/2023 06:13:AM");
}

}  // namespace
