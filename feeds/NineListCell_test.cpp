/*
 * Drives NineListCell rows in a test window: a post written as JSON is parsed, wrapped in a list
 * item and handed to a row, whose labels, frames, opened screens and sent requests are then read
 * back. Who is signed in shapes the results, so the tests sign in before setData. The sharing
 * tests go on through a chain: the row asks the scripted service for the share texts, a panel
 * opens in the window, the share finishes and the post is reported for points. Some tests hold a
 * reply or delay the share's result to change the session in between.
 */
#include "feeds/NineListCell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/FeedsTest.h"
#include "feeds/NineCellModel.h"
#include "feeds/NineCellView.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/detail/GoodsDetailOfNineCellVC.h"
#include "platform/kits/ShareKit.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/ProgressHUD.h"
#include "rewards/CoinAnimationView.h"
#include "rewards/SVShare.h"
#include "rewards/ShareOfPointView.h"
#include "rewards/ShareView.h"
#include "shell/HttpRequestEngine.h"
#include "testing/DrawnInk.h"

namespace {

// Parses the JSON text into the post's model and wraps it in the item type that setData and
// cellHeight take. An item made without this step carries no post, which the height test uses as
// its empty case.
std::shared_ptr<EssenceModelItem> entry(const std::string& post) {
    auto item = std::make_shared<EssenceModelItem>();
    item->setNineItem(std::make_shared<NineCellModel>(feeds_test::parsed<NineCellModel>(post)));
    return item;
}

class NineListCellTest : public feeds_test::ScreenTest {
protected:
    // Loads the row through the nib name, so the registered builder makes it. The cast gives null
    // if the first object of the nib is of another type.
    std::shared_ptr<NineListCell> cell() {
        return std::dynamic_pointer_cast<NineListCell>(
            sys::Nib::loadNibNamed(NineListCell::kNibName).at(0));
    }
};

// Points are offered when the viewer signed in with gender 0 and the post has a number above zero.
// So "5" gives "+5" and "分享赚分" for gender 0, while gender 1 gets an empty label and the plain "分享"
// for the same post. A "0" and an empty string both count as no points.
TEST_F(NineListCellTest, TheShareAreaOffersPointsToGoddessesOnly) {
    struct Case {
        std::int64_t gender;
        const char* point;
        const char* pointText;
        const char* shareText;
    };
    for (const Case& c : {Case{1, "5", "", "分享"}, Case{0, "5", "+5", "分享赚分"},
                          Case{0, "0", "", "分享"}, Case{0, "", "", "分享"}}) {
        signIn(c.gender);
        const auto row = cell();
        // The points value is spliced into the JSON as a quoted string, which lets the empty case
        // through as valid JSON.
        row->setData(
            entry(std::string(R"({"uid": "2009", "fid": "3", "point": ")") + c.point + R"("})"));
        EXPECT_EQ(row->pointLabel()->text(), c.pointText) << c.gender << c.point;
        EXPECT_EQ(row->shareTextLabel()->text(), c.shareText) << c.gender << c.point;
    }
}

// One row is filled repeatedly, so each step also proves that the text of the step before is
// cleared. With num 3 the count shows and the notice stays empty even though bag_num is 10; with
// num 0 the two swap places.
TEST_F(NineListCellTest, SharersCountOrTheRedPacketNotice) {
    signIn(0);
    const auto row = cell();
    row->setData(entry(R"({"uid": "2009", "num": "3", "bag_num": "10"})"));
    ASSERT_TRUE(row->countLabel()->attributedText());
    EXPECT_EQ(row->countLabel()->text(), "共有3位女神\n参加分享返积分");
    // Counted in characters from zero, index 2 of "共有3位女神" is the number 3, the part that carries
    // the pink.
    EXPECT_EQ(row->countLabel()->attributedText()->colorAt(2), sys::Color::rgb255(255, 100, 165));
    EXPECT_EQ(row->bagAlertLabel()->text(), "");

    row->setData(entry(R"({"uid": "2009", "num": "0", "bag_num": "10"})"));
    EXPECT_EQ(row->countLabel()->text(), "");
    EXPECT_EQ(row->bagAlertLabel()->text(), "女神设定前10人分享有彩头");
    // The same post again for the other role: gender 1 gets no notice, although num is 0 and
    // bag_num is 10.
    signIn(1);
    row->setData(entry(R"({"uid": "2009", "num": "0", "bag_num": "10"})"));
    EXPECT_EQ(row->bagAlertLabel()->text(), "");
}

// The edit button shows when the post's uid is that of the signed-in viewer, here 2001, and hides
// for 2002. The second post has no title or tags and fewer goods, so whatever the first one left
// behind would show up here.
TEST_F(NineListCellTest, TheAuthorSeesTheEditButtonAndRowsForgetTheirFormerPost) {
    signIn(0);
    const auto row = cell();
    row->setData(entry(R"({"uid": "2001", "title": "周末穿搭", "tags": ["甜美"],
                           "goods": [{"gid": "a"}, {"gid": "b"}, {"gid": "c"}]})"));
    EXPECT_FALSE(row->editButton()->isHidden());
    EXPECT_EQ(row->titleLabel()->text(), "周末穿搭");
    EXPECT_EQ(row->tagsView()->subviews().size(), 1u);
    EXPECT_EQ(row->nineView()->goodsItems().size(), 3u);

    row->setData(entry(R"({"uid": "2002", "goods": [{"gid": "d"}]})"));
    EXPECT_TRUE(row->editButton()->isHidden());
    EXPECT_TRUE(row->tagsView()->subviews().empty());
    ASSERT_EQ(row->nineView()->goodsItems().size(), 1u);
    // Slot 1 held goods "b" of the first post. The tile views outlast the change of post, so an
    // unused one must let go of its goods, or it would still lead to the former post.
    EXPECT_FALSE(row->nineView()->viewArray()[1]->goods());
}

// The same tap leads to two screens: gender 1 gets GoodsDetailOfNineCellVC, gender 0 gets
// SceneDetailOfGoddessVC. Both must receive the post's fid and the gid of the tile tapped, not
// that of the first tile; this is why the second one, "b", is used.
TEST_F(NineListCellTest, AGoodsOpensTheDetailOfTheViewersRole) {
    for (const std::int64_t gender : {1, 0}) {
        signIn(gender);
        const auto row = cell();
        row->setData(
            entry(R"({"uid": "2002", "fid": "7", "goods": [{"gid": "a"}, {"gid": "b"}]})"));
        row->goodsViewSelected(*row->nineView()->viewArray()[1]);
        // The new screen is pushed with a transition, so the clock is moved past it before the top
        // of the stack is read.
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto top = navigator->topViewController();
        if (gender == 1) {
            const auto detail = std::dynamic_pointer_cast<GoodsDetailOfNineCellVC>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->fid(), "7");
            EXPECT_EQ(detail->gid(), "b");
        } else {
            const auto detail = std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->fid(), "7");
            EXPECT_EQ(detail->gid(), "b");
        }
        // Goes back to the root without animation, so the second role starts from the same stack
        // and its check can't be met by the first role's screen.
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(NineListCellTest, EntriesWithoutAPostTakeNoRoom) {
    // cellHeight returns an optional. An item without a post must yield a real 0, since an empty
    // optional does not compare equal to 0.
    EXPECT_EQ(NineListCell::cellHeight(std::make_shared<EssenceModelItem>(), 320), 0);
    const auto shortTitle = NineListCell::cellHeight(entry(R"({"title": "短"})"), 320);
    const auto longTitle = NineListCell::cellHeight(
        entry(
            R"({"title": "很长很长的一段文字，很长很长的一段文字，很长很长的一段文字，很长很长的一段文字"})"),
        320);
    // Both optionals must hold a value before they are dereferenced below.
    ASSERT_TRUE(shortTitle && longTitle);
    EXPECT_GT(*shortTitle, NineListCell::kGridSide);
    EXPECT_GT(*longTitle, *shortTitle);
}

// Compares two calculations that must agree: the height cellHeight predicts from the item alone,
// and the layout a real row makes of that item. If title font, margins or line breaking change in
// one of them, the other has to follow. Sixty title lengths are tried for each of two authors,
// because the author's row also shows the edit button.
TEST_F(NineListCellTest, TheMeasuredHeightIsTheHeightTheRowLaysOutForAuthorAndReader) {
    signIn(0);
    // Chinese, Latin, blanks and punctuation, so lines break in different places.
    const std::vector<std::string> pieces = {"周", "末", "穿", "搭", " ",  "W",  "e", "ek",
                                             "，", "温", "柔", "的", "配", "色", "。"};
    for (const std::string& uid : {std::string(kGoddessID), std::string("2002")}) {
        for (std::size_t length = 1; length <= 60; ++length) {
            std::string title;
            // Steps through the 15 pieces with a stride equal to the length, so titles differ in
            // make-up as well as in size. Length 4 takes pieces 0, 4, 8 and 12; length 15 takes
            // piece 0 fifteen times; length 16 walks through them in order.
            for (std::size_t i = 0; i < length; ++i) title += pieces[(i * length) % pieces.size()];
            // With num 0 and a bag_num above zero, a viewer of gender 0 gets the red packet
            // notice, so the lowest part of the row is filled while it is measured.
            const auto item = entry(R"({"uid": ")" + uid + R"(", "title": ")" + title +
                                    R"(", "num": "0", "bag_num": "5"})");
            const auto measured = NineListCell::cellHeight(item, 320);
            ASSERT_TRUE(measured);
            const auto row = cell();
            // The row gets the predicted height before its data, and the checks below then see
            // whether the contents fit into it.
            row->setFrame({0, 0, 320, *measured});
            row->setData(item);
            const auto notice = row->bagAlertLabel();
            const auto bottom = notice->superview();
            ASSERT_FALSE(notice->text().empty());
            const double titleBottom = row->titleLabel()->frame().maxY();
            const auto grid = row->nineView()->superview();
            SCOPED_TRACE("author " + std::to_string(uid == kGoddessID) + ", title of " +
                         std::to_string(length) + ": " + title);
            // The measured height is the bottom edge of the notice's parent view plus 1, compared
            // exactly and not as an upper limit, so a row that is too tall fails as well.
            EXPECT_EQ(*measured, bottom->frame().maxY() + 1);
            // The notice's own bounds are converted to the row's coordinates, because its frame is
            // relative to its parent view and can't be compared with the row's height.
            EXPECT_LE(notice->convertRect(notice->bounds(), row.get()).maxY(), *measured);
            EXPECT_LE(titleBottom, grid->frame().minY());
            // The whole title fits the room it was given.
            const auto titleLabel = row->titleLabel();
            // Asks the label what height its text needs at its present width, with 1000 as a
            // generous limit. More than the frame's height would mean that lines are cut off.
            EXPECT_LE(titleLabel->sizeThatFits({titleLabel->frame().width(), 1000}).height,
                      titleLabel->frame().height());
        }
    }
}

// With points shown, the arrow starts 2 to the right of the points label; without them it is
// centred in the button. Gender 1 with 5 points belongs to the centred cases, since that viewer
// isn't offered the points.
TEST_F(NineListCellTest, TheShareArrowFollowsThePointsOrSitsInTheMiddle) {
    struct Case {
        std::int64_t gender;
        const char* point;
        bool afterPoints;
    };
    for (const Case& c : {Case{1, "5", false}, Case{0, "0", false}, Case{0, "15", true}}) {
        signIn(c.gender);
        const auto row = cell();
        row->setData(
            entry(std::string(R"({"uid": "2009", "fid": "3", "point": ")") + c.point + R"("})"));
        // Runs out the queued work before the arrow's image and frames are read.
        loop().runUntilIdle();
        const auto arrow = row->shareArrowIV();
        ASSERT_TRUE(arrow && arrow->image());
        const auto button = arrow->superview();
        SCOPED_TRACE(std::to_string(c.gender) + " " + c.point);
        if (c.afterPoints) {
            EXPECT_DOUBLE_EQ(arrow->frame().minX(), row->pointLabel()->frame().maxX() + 2);
        } else {
            EXPECT_DOUBLE_EQ(arrow->center().x, button->bounds().width() / 2);
        }
        // The share text follows the arrow and stays inside the button.
        EXPECT_GE(row->shareTextLabel()->frame().minX(), arrow->frame().maxX());
        // Adds the width the text needs to the label's left edge instead of using the label's
        // frame, so the check concerns the words themselves.
        EXPECT_LE(row->shareTextLabel()->frame().minX() +
                      row->shareTextLabel()->sizeThatFits({100, 20}).width,
                  button->bounds().width());
    }
}

// Judges the pill by the pixels drawn, not by label frames, which may hold blank room around the
// text. One, two and three digits are tried because the number's width shifts the whole group.
TEST_F(NineListCellTest, ThePointsAndTheShareTextSitInTheMiddleOfThePillClearOfItsEnds) {
    signIn(0);
    for (const char* point : {"5", "15", "120"}) {
        SCOPED_TRACE(point);
        const auto row = cell();
        row->setData(
            entry(std::string(R"({"uid": "2009", "fid": "3", "point": ")") + point + R"("})"));
        loop().runUntilIdle();
        const auto button = row->shareArrowIV()->superview();
        // The ink is measured in the button's coordinates, which is why the left gap is simply
        // minX and the right gap is the button's width minus maxX.
        const sys::Rect points = testing::drawnInk(*button, *row->pointLabel());
        const sys::Rect text = testing::drawnInk(*button, *row->shareTextLabel());
        ASSERT_FALSE(points.isEmpty());
        ASSERT_FALSE(text.isEmpty());
        // Clear of the round ends (radius 15) by at least a third of their radius.
        const double left = points.minX(), right = button->bounds().width() - text.maxX();
        EXPECT_GE(left, 5);
        EXPECT_GE(right, 5);
        // The gaps may differ by up to 3: 12 on the left and 15 on the right pass, 12 and 16 do
        // not.
        EXPECT_NEAR(left, right, 3) << "in the middle";
    }
}

// A tap on share first fetches the texts for the post's fid and opens the panel when they arrive.
// The reply's point is "0", which leads to the plain ShareView. The picture above it is for gender
// 0 alone.
TEST_F(NineListCellTest, ShareAsksForTheTextsThenOpensThePanel) {
    service.reply("GET", "/api/config/feed_get_share",
                  R"({"errCode": 200, "data": {"share_title": "T", "share_url": "http://s",
                      "share_msg": "M", "point": "0"}})");
    struct Case {
        std::int64_t gender;
        bool picture;  // the picture over the sheet: the first sharers win
    };
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.gender);
        signIn(c.gender);
        const auto row = cell();
        row->setData(
            entry(R"({"uid": "2002", "fid": "7", "goods": [{"gid": "a", "img": "http://i/a"}]})"));
        row->onClickedShare();
        settle();
        EXPECT_EQ(sent("GET", "/api/config/feed_get_share", "fid"), "7");
        std::shared_ptr<ShareView> panel;
        // The panel is added to the window and not to the row, so it is looked up among the
        // window's subviews by type.
        for (const auto& view : window()->subviews()) {
            if (auto found = std::dynamic_pointer_cast<ShareView>(view)) panel = found;
        }
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->downloadView()->isHidden()) << "nothing to save";
        EXPECT_EQ(!panel->textIV()->isHidden(), c.picture);
        // Puts the panel away before the next role searches the window for its own.
        panel->shareViewShow(false, false);
    }
}

// The share panel opens only for the session that asked for it: answered after a logout, or
// after another person signed in, none shows.
TEST_F(NineListCellTest, AShareAnsweredAfterItsSessionEndedOpensNoPanel) {
    service.reply("GET", "/api/config/feed_get_share",
                  R"({"errCode": 200, "data": {"share_title": "T", "share_url": "http://s"}})");
    // Each session case pairs something that happens meanwhile with whether the asking session
    // still stands after it. The lambda signs in a different person, for the cases that need one.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        // A case before this one may have left another person signed in, so each starts from a
        // logout and a new sign-in.
        UserCenter::sharedInstance().logout();
        signIn(0);
        const auto row = cell();
        row->setData(entry(R"({"uid": "2002", "fid": "7"})"));
        service.hold("GET", "/api/config/feed_get_share");
        row->onClickedShare();
        // Waits until the request has really reached the held service. Changing the session
        // earlier would test a request that was not yet on its way.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", "/api/config/feed_get_share") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/config/feed_get_share");
        settle();
        std::shared_ptr<ShareView> panel;
        for (const auto& view : window()->subviews()) {
            if (auto found = std::dynamic_pointer_cast<ShareView>(view)) panel = found;
        }
        EXPECT_EQ(panel != nullptr, c.stands);
        if (panel) panel->shareViewShow(false, false);
        loop().runUntilIdle();
    }
}

// Follows a post with points through to its end. A reply with point "2" opens ShareOfPointView,
// filled with the reply's title and message and the row's fid. The report that follows then has
// three outcomes, tried in turn on the same row: points won, none won, and an error.
TEST_F(NineListCellTest, ASharedPostWithPointsEndsInTheAward) {
    signIn(0);
    const auto row = cell();
    row->setData(entry(R"({"uid": "2002", "fid": "7", "point": "2"})"));
    service.reply("GET", "/api/config/feed_get_share",
                  R"({"errCode": 200, "data": {"title": "分享赚积分", "msg": "分享得2积分",
                      "point": "2", "share_title": "T", "share_url": "http://s"}})");
    row->onClickedShare();
    settle();
    std::shared_ptr<ShareOfPointView> panel;
    for (const auto& view : window()->subviews()) {
        if (auto found = std::dynamic_pointer_cast<ShareOfPointView>(view)) panel = found;
    }
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->titleLabel()->text(), "分享赚积分");
    EXPECT_EQ(panel->messageLabel()->text(), "分享得2积分");
    EXPECT_EQ(panel->fid(), "7");

    const auto coins = [this] {
        std::size_t count = 0;
        for (const auto& view : window()->subviews()) {
            if (std::dynamic_pointer_cast<CoinAnimationView>(view)) ++count;
        }
        return count;
    };
    service.reply("GET", "/api/config/feed_share", R"({"errCode": 200, "data": {"point": "2"}})");
    row->reportShareForPoints("7");
    settle();
    EXPECT_EQ(sent("GET", "/api/config/feed_share", "fid"), "7");
    EXPECT_EQ(coins(), 1u);

    service.reply("GET", "/api/config/feed_share", R"({"errCode": 200, "data": {"point": "0"}})");
    row->reportShareForPoints("7");
    settle();
    // The coin view of the first report is still in the window, so a count of 1 means that this
    // report added none; the toast is its sole sign of success.
    EXPECT_EQ(coins(), 1u);
    EXPECT_EQ(toasts().back(), "分享成功");

    // A failed report takes the HUD away and says nothing.
    service.reply("GET", "/api/config/feed_share", R"({"errCode": 500, "errMsg": "红包已领完"})");
    row->reportShareForPoints("7");
    // Checked before the loop runs on: the HUD must be up while the report is under way, otherwise
    // its absence after settle would prove nothing.
    ASSERT_TRUE(window()->findFirst<sys::ProgressHUD>());
    settle();
    EXPECT_FALSE(window()->findFirst<sys::ProgressHUD>());
    EXPECT_THAT(toasts(), testing::Not(testing::Contains("红包已领完")));
}

// The points of a share belong to the session that shared: reported after she signed out, or
// after another person signed in, they show no coins and no answer to the next person.
TEST_F(NineListCellTest, PointsReportedAfterHerSessionEndedShowNothing) {
    struct Case {
        const char* name;
        const char* reply;
        std::function<void()> meanwhile;
        bool shown;
    };
    const char* points = R"({"errCode": 200, "data": {"point": "2"}})";
    const auto signOut = [] { UserCenter::sharedInstance().logout(); };
    const auto another = [] {
        UserCenter::sharedInstance().logout();
        AppWindowTest::signIn("1002", "周然", 1);
    };
    // The answer is the same in all three cases and grants 2 points, so the session change alone
    // decides whether coins appear.
    const Case cases[] = {
        {"points, she stayed", points, [] {}, true},
        {"points, she signed out", points, signOut, false},
        {"points, another person signed in", points, another, false},
    };
    const auto coins = [this] {
        std::size_t count = 0;
        for (const auto& view : window()->subviews()) {
            if (const auto shown = std::dynamic_pointer_cast<CoinAnimationView>(view)) {
                ++count;
                shown->removeFromSuperview();
            }
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signIn(0);
        clock().advance(5);  // earlier toasts are gone
        loop().runUntilIdle();
        const auto row = cell();
        row->setData(entry(R"({"uid": "2002", "fid": "7", "point": "2"})"));
        service.reply("GET", "/api/config/feed_share", c.reply);
        service.hold("GET", "/api/config/feed_share");
        // The report goes out under the first session and its answer is held. The session changes
        // while the request waits, and the answer is released after that.
        row->reportShareForPoints("7");
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", "/api/config/feed_share") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/config/feed_share");
        settle();
        EXPECT_EQ(coins() == 1, c.shown);
    }
}

// The fid to report must be fixed when the share is asked for, not read from the row when the
// share ends. The post offers 2 points in both cases, while the reply's point varies, so the
// reporting is checked for the point panel and the plain one alike.
TEST_F(NineListCellTest, TheSharedPostIsReportedEvenWhenTheRowShowsAnotherOneMeanwhile) {
    SVShare::sharedInstance().initialize();
    signIn(0);
    service.reply("GET", "/api/config/feed_share", R"({"errCode": 200, "data": {"point": "0"}})");
    struct Case {
        const char* point;
    };
    for (const Case& c : {Case{"2"}, Case{"0"}}) {
        SCOPED_TRACE(c.point);
        const auto row = cell();
        row->setData(entry(R"({"uid": "2002", "fid": "7", "point": "2"})"));
        service.reply(
            "GET", "/api/config/feed_get_share",
            std::string(R"({"errCode": 200, "data": {"title": "分享赚积分", "point": ")") +
                c.point + R"(", "share_title": "T", "share_url": "http://s"}})");
        // Requests add up over the cases, so this count doubles as the index of the report to
        // come: with 1 before, there must be 2 afterwards, and the new one is read at index 1.
        const auto reportsBefore = service.requests("GET", "/api/config/feed_share").size();
        row->onClickedShare();
        settle();
        // The list scrolls and the row is reused for another post while the panel shows.
        row->setData(entry(R"({"uid": "2003", "fid": "8", "point": "2"})"));
        bool opened = false;
        for (const auto& view : window()->subviews()) {
            if (const auto points = std::dynamic_pointer_cast<ShareOfPointView>(view)) {
                EXPECT_EQ(points->fid(), "7");
                points->onClickedShare();
                opened = true;
            } else if (const auto plain = std::dynamic_pointer_cast<ShareView>(view)) {
                // The plain panel has no fid to ask for; its share is started by a tap on the
                // button with tag 101.
                const auto tile = std::dynamic_pointer_cast<sys::Button>(plain->viewWithTag(101));
                ASSERT_TRUE(tile);
                tile->sendActions(sys::ControlEvent::TouchUpInside);
                opened = true;
            }
        }
        ASSERT_TRUE(opened);
        // Stands for the share ending well, which is what sets off the report.
        sys::ShareKit::shared().finishShare(sys::ShareState::Success);
        settle();
        ASSERT_EQ(service.requests("GET", "/api/config/feed_share").size(), reportsBefore + 1);
        EXPECT_EQ(sent("GET", "/api/config/feed_share", "fid", reportsBefore), "7");
        for (const auto& view : window()->subviews()) {
            if (std::dynamic_pointer_cast<ShareView>(view)) view->removeFromSuperview();
        }
    }
}

// A plain share's result belongs to the session that shared: finished after a logout, or after
// another person signed in, it reports the post for nobody's points and shows no "分享成功".
TEST_F(NineListCellTest, AShareFinishedAfterHerSessionEndedReportsAndShowsNothing) {
    SVShare::sharedInstance().initialize();
    service.reply("GET", "/api/config/feed_share", R"({"errCode": 200, "data": {"point": "0"}})");
    service.reply("GET", "/api/config/feed_get_share",
                  R"({"errCode": 200, "data": {"title": "分享", "point": "0",
                      "share_title": "T", "share_url": "http://s"}})");
    for (const auto& session :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(session.name);
        UserCenter::sharedInstance().logout();
        signIn(0);
        clock().advance(5);  // earlier toasts are gone
        loop().runUntilIdle();
        const auto row = cell();
        row->setData(entry(R"({"uid": "2002", "fid": "7", "point": "0"})"));
        row->onClickedShare();
        settle();
        std::shared_ptr<ShareView> panel;
        for (const auto& view : window()->subviews()) {
            if (const auto plain = std::dynamic_pointer_cast<ShareView>(view)) panel = plain;
        }
        ASSERT_TRUE(panel);
        const auto tile = std::dynamic_pointer_cast<sys::Button>(panel->viewWithTag(101));
        ASSERT_TRUE(tile);
        tile->sendActions(sys::ControlEvent::TouchUpInside);
        // The panel leaves the window before the share finishes, so the result has to reach its
        // handler without a panel on screen.
        panel->removeFromSuperview();
        const auto reportsBefore = service.requests("GET", "/api/config/feed_share").size();
        session.meanwhile();
        sys::ShareKit::shared().finishShare(sys::ShareState::Success);
        // Read before the test runs the loop again, so the toast has to come with the share's
        // result and not with the report's answer.
        const auto shown = toasts();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "分享成功") != shown.end(), session.stands);
        // Lets any report finish before requests are counted, so a late one can't slip past the
        // check that none was sent.
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        EXPECT_EQ(service.requests("GET", "/api/config/feed_share").size(),
                  reportsBefore + (session.stands ? 1 : 0));
    }
}

}  // namespace
