/*
 * Drives the scene feed through a scripted service and reads back its labels, pictures, requests
 * and navigation. The helpers scene, row and page nest into one JSON reply, which openFeed scripts
 * before it pushes the screen and lets it settle. A reply has to be scripted before the action
 * that asks for it; hold and release keep a request waiting, so that a test can look at the cell
 * in between. Taps are made by calling the cell's methods or by sending the button's action.
 */
#include "feeds/SceneListVC.h"

#include <gtest/gtest.h>

#include "feeds/FeedsNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "feeds/SceneListCell.h"
#include "feeds/SceneListModelItem.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TableView.h"
#include "summon/voice/RecordPlayCircleView.h"
#include "ui/TNListModel.h"

namespace {

// A scene of goddess 2001; `voice` empty means a text comment.
std::string scene(int index, const std::string& voice = "", const std::string& fav = "0",
                  const std::string& count = "3") {
    // The index runs through the ids, the picture and the comment: 1 gives "s1", "g1" and "comment
    // 1", so a check can tell which scene it met.
    const std::string n = std::to_string(index);
    return R"({"sid": "s)" + n + R"(", "gid": "g)" + n + R"(", "img": "http://127.0.0.1:9/)" + n +
           R"(.jpg", "info": "comment )" + n + R"(", "voice": ")" + voice + R"(", "fav": ")" + fav +
           R"(", "count": ")" + count + R"(", "uid": "2001"})";
}

std::string page(const std::string& rows, const std::string& next = "2",
                 const std::string& time = "1700") {
    // By default the cursors are 2 and 1700, the values the request for the following page must
    // send back.
    return R"({"errCode": 200, "data": {"nextpage": ")" + next + R"(", "time": ")" + time +
           R"(", "list": [)" + rows + "]}}";
}

std::string row(const std::string& scenes, const std::string& nickname = "Mei") {
    // The caller joins several scenes with commas. The uid is the same in each row, so tests tell
    // rows apart by nickname.
    return R"({"uid": "2001", "nickname": ")" + nickname +
           R"(", "info": "爱穿搭", "tags": ["甜美"], "goods_list": [)" + scenes + "]}";
}

class SceneListVCTest : public feeds_test::ScreenTest {
protected:
    std::shared_ptr<SceneListVC> openFeed(const std::string& reply) {
        // Scripted ahead of the push, because the feed asks for its first page as it loads.
        service.reply("GET", SceneListVC::kPath, reply);
        auto feed = sys::ViewController::make<SceneListVC>();
        navigator->pushViewController(feed, false);
        settle();
        return feed;
    }
    static std::shared_ptr<SceneListCell> cellAt(const SceneListVC& feed, std::int64_t index) {
        // Gives null when there is no cell for that row or it is of another class, so callers
        // assert on the result first.
        return std::dynamic_pointer_cast<SceneListCell>(
            feed.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(index, 0)));
    }
    static sys::Point centreOf(const sys::ImageView& picture) {
        // Works in the frame's coordinates, those of the view around the picture, which is what
        // onClickedScene takes. A frame at (10, 20) sized 100 by 40 gives (60, 40).
        const sys::Rect frame = picture.frame();
        return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    }
};

TEST_F(SceneListVCTest, PagesSendBothCursorsAndRefreshesStartOver) {
    signIn(1);
    auto feed = openFeed(page(row(scene(1))));
    EXPECT_EQ(feed->title(), "drapolix");
    // The first request carries page 0 and an empty time, since no reply has set the cursors yet.
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "nextpage"), "0");
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "time"), "");
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "token"), kToken);

    service.reply("GET", SceneListVC::kPath, page(row(scene(2)), "0", ""));
    feed->requestData(1);
    settle();
    // The last argument picks a request by order, counted from 0, so 1 is the second one. It
    // returns the cursors of the first reply.
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "nextpage", 1), "2");
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "time", 1), "1700");
    EXPECT_EQ(feed->tableViewModel()->modelItemArray().size(), 2u);

    // Scrolled away from the top first, or the reset to 0 below would prove nothing.
    feed->tableView()->setContentOffset({0, 300});
    sys::NotificationCenter::defaultCenter().post(NOTI_SCENECHANGED);
    // Checked before settling: the table jumps to the top when the notification is posted, without
    // waiting for the reply.
    EXPECT_EQ(feed->tableView()->contentOffset().y, 0);
    settle();
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "nextpage", 2), "0");
    EXPECT_EQ(sent("GET", SceneListVC::kPath, "time", 2), "");
    // The reload replaces the rows, so the two become one; appending would have made three.
    EXPECT_EQ(feed->tableViewModel()->modelItemArray().size(), 1u);
}

TEST_F(SceneListVCTest, RowsShowPicturesAndTheFirstScenesComment) {
    signIn(1);
    auto feed = openFeed(page(row(scene(1) + "," + scene(2)) + "," +
                              row(scene(3, "http://127.0.0.1:9/v.amr"), "Lan")));
    const auto text = cellAt(*feed, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->nickNameLabel()->text(), "Mei");
    EXPECT_EQ(text->signLabel()->text(), "签名：爱穿搭");
    EXPECT_EQ(text->tagsView()->subviews().size(), 1u);
    EXPECT_TRUE(text->goodsIV(0)->image());
    EXPECT_TRUE(text->goodsIV(1)->image());
    // The row has two scenes, so slots 2 to 4 stay without a picture.
    for (std::size_t i = 2; i < SceneListCell::kPictureCount; ++i) {
        EXPECT_FALSE(text->goodsIV(i)->image()) << i;
    }
    EXPECT_FALSE(text->contentLabel()->isHidden());
    // Although the row holds two scenes, the comment and the count come from the first one.
    EXPECT_EQ(text->contentLabel()->text(), "comment 1");
    EXPECT_TRUE(text->recordDisplayView()->isHidden());
    EXPECT_EQ(text->favCount()->text(), "3");

    const auto voice = cellAt(*feed, 1);
    ASSERT_TRUE(voice);
    // A first scene with a voice address swaps the text label for the player, even though its info
    // text is filled as well.
    EXPECT_TRUE(voice->contentLabel()->isHidden());
    EXPECT_FALSE(voice->recordDisplayView()->isHidden());
    EXPECT_EQ(voice->recordView()->filepath(), "http://127.0.0.1:9/v.amr");
    // The height is fixed, so it needs neither an item nor a particular width.
    EXPECT_EQ(SceneListCell::cellHeight(nullptr, 320), 375);
}

TEST_F(SceneListVCTest, AReusedRowShowsNothingOfItsFormerGoddess) {
    signIn(1);
    auto feed = openFeed(page(row(scene(1) + "," + scene(2) + "," + scene(3))));
    const auto cell = cellAt(*feed, 0);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->goodsIV(2)->image());

    // Setting a new item on the same cell does by hand what the table does when it reuses a row.
    // One scene follows three, so pictures 1 and 2 must be cleared.
    auto shorter = std::make_shared<SceneListModelItem>(
        feeds_test::parsed<SceneListModelItem>(row(scene(4, "http://127.0.0.1:9/4.amr"), "Lan")));
    cell->setData(shorter);
    EXPECT_TRUE(cell->goodsIV(0)->image());
    EXPECT_FALSE(cell->goodsIV(1)->image());
    EXPECT_FALSE(cell->goodsIV(2)->image());
    EXPECT_TRUE(cell->contentLabel()->isHidden());

    // This goddess has no info, tags or scenes, so each part of the cell has to fall back to
    // blank.
    auto empty = std::make_shared<SceneListModelItem>(
        feeds_test::parsed<SceneListModelItem>(R"({"uid": "2002", "nickname": "Yu"})"));
    cell->setData(empty);
    EXPECT_EQ(cell->nickNameLabel()->text(), "Yu");
    // With no signature the label is empty, without the prefix that is put before a real one.
    EXPECT_EQ(cell->signLabel()->text(), "");
    EXPECT_TRUE(cell->tagsView()->subviews().empty());
    EXPECT_FALSE(cell->goodsIV(0)->image());
    EXPECT_TRUE(cell->contentLabel()->isHidden());
    EXPECT_TRUE(cell->recordDisplayView()->isHidden());
    // The former row had a voice clip; its path must go too, or the player would still hold the
    // other goddess's recording.
    EXPECT_EQ(cell->recordView()->filepath(), "");
    EXPECT_TRUE(cell->favButton()->isHidden());
    EXPECT_EQ(cell->favCount()->text(), "");
    // Without a first scene there is nothing to like or open, so both taps must pass without a
    // request or a new screen.
    cell->onClickFav();
    cell->onClickedScene(centreOf(*cell->goodsIV(0)));
    settle();
    EXPECT_TRUE(service.requests("GET", RequestManagerOfCollection::kAddPath).empty());
    EXPECT_EQ(navigator->topViewController(), feed);
}

TEST_F(SceneListVCTest, LikeWaitsForItsRequestThenCounts) {
    signIn(1);
    // The count starts at -3 to show how a negative number from the service is handled.
    auto feed = openFeed(page(row(scene(1, "", "0", "-3"))));
    const auto cell = cellAt(*feed, 0);
    ASSERT_TRUE(cell);
    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode": 200})");
    // Holding the reply keeps the like under way, so the disabled button can be observed.
    service.hold("GET", RequestManagerOfCollection::kAddPath);
    cell->favButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // Waits until the request has reached the service; before that, the checks below could run too
    // early.
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kAddPath) == 1; }));
    EXPECT_FALSE(cell->favButton()->isEnabled());
    // A second tap during the wait must send nothing, which the count of one request confirms
    // after the release.
    cell->favButton()->sendActions(sys::ControlEvent::TouchUpInside);
    service.release("GET", RequestManagerOfCollection::kAddPath);
    settle();
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 1u);
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "gid"), "g1");
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "uid"), "2001");
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "type"), "1");
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kAddPath, "detailid"), "s1");
    EXPECT_TRUE(cell->favButton()->isEnabled());
    // The negative count is taken as 0 before the like is added: -3 becomes 1, not -2.
    EXPECT_EQ(cell->favCount()->text(), "1");
    EXPECT_EQ(cell->favButton()->image()->name(), "icon_fav_white_h");
}

// While its like is on its way the row shows again in another cell: the scene takes no second
// like there, and the outcome reaches the row shown in the list.
TEST_F(SceneListVCTest, ASceneTakesOneLikeAtATimeWhicheverCellShowsIt) {
    signIn(1);
    auto feed = openFeed(page(row(scene(1, "", "0", "3"))));
    const auto shown = cellAt(*feed, 0);
    ASSERT_TRUE(shown);
    const auto item = std::dynamic_pointer_cast<SceneListModelItem>(shown->modelItem());
    ASSERT_TRUE(item);
    // A second cell loaded straight from the nib, outside the table, so that two cells can show
    // the same row at once.
    const auto other = std::dynamic_pointer_cast<SceneListCell>(
        sys::Nib::loadNibNamed(SceneListCell::kNibName).at(0));
    ASSERT_TRUE(other);
    service.reply("GET", RequestManagerOfCollection::kAddPath, R"({"errCode": 200})");
    service.hold("GET", RequestManagerOfCollection::kAddPath);
    shown->onClickFav();
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kAddPath) == 1; }));
    // First bound to a different scene while the like is waiting, which shows that the lock
    // belongs to the scene and not to cells in general.
    other->setData(std::make_shared<SceneListModelItem>(
        feeds_test::parsed<SceneListModelItem>(row(scene(2), "Lan"))));
    EXPECT_TRUE(other->favButton()->isEnabled()) << "another scene's like is free";
    // Now it gets the very item that the first cell shows, and its button must be disabled at
    // once.
    other->setData(item);
    EXPECT_FALSE(other->favButton()->isEnabled());
    other->onClickFav();
    shown->onClickFav();
    service.release("GET", RequestManagerOfCollection::kAddPath);
    settle();
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 1u);
    // The extra taps are dropped, not queued: once the like succeeds, none of them turns into an
    // unlike.
    EXPECT_TRUE(service.requests("GET", RequestManagerOfCollection::kDeletePath).empty());
    EXPECT_TRUE(item->goodsArray().front()->isFav());
    EXPECT_EQ(shown->favCount()->text(), "4");
    EXPECT_EQ(shown->favButton()->image()->name(), "icon_fav_white_h");
    EXPECT_TRUE(shown->favButton()->isEnabled());

    // The direction is the one at the tap.
    service.reply("GET", RequestManagerOfCollection::kDeletePath, R"({"errCode": 200})");
    // The scene is liked by now, so the same tap goes to the delete path and the count returns
    // from 4 to 3.
    shown->onClickFav();
    settle();
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kDeletePath).size(), 1u);
    EXPECT_EQ(shown->favCount()->text(), "3");
    EXPECT_FALSE(item->goodsArray().front()->isFav());
}

TEST_F(SceneListVCTest, UnlikeKeepsZeroAndAFailureChangesNothing) {
    signIn(1);
    // Starts out liked with a count of 0, a pair that would go to -1 if the unlike simply
    // subtracted.
    auto feed = openFeed(page(row(scene(1, "", "1", "0"))));
    const auto cell = cellAt(*feed, 0);
    ASSERT_TRUE(cell);
    service.reply("GET", RequestManagerOfCollection::kDeletePath,
                  R"({"errCode": 500, "errMsg": "稍后再试"})");
    cell->onClickFav();
    settle();
    // The service's own message is shown, and the liked icon stays because the unlike failed.
    EXPECT_EQ(toasts(), std::vector<std::string>{"稍后再试"});
    EXPECT_EQ(cell->favButton()->image()->name(), "icon_fav_white_h");

    service.reply("GET", RequestManagerOfCollection::kDeletePath, R"({"errCode": 200})");
    cell->onClickFav();
    settle();
    // Index 1 is the second unlike request; the failed attempt was index 0.
    EXPECT_EQ(sent("GET", RequestManagerOfCollection::kDeletePath, "gid", 1), "g1");
    EXPECT_EQ(cell->favCount()->text(), "0");
    EXPECT_EQ(cell->favButton()->image()->name(), "icon_fav_white");
}

TEST_F(SceneListVCTest, PicturesOpenTheSceneForTheViewersRole) {
    // Gender 1 opens the goods detail and 0 the goddess's scene detail, while 2 opens nothing.
    for (const std::int64_t gender : {1, 0, 2}) {
        signIn(gender == 1 ? 1 : 0);
        // Set after signing in, because the sign-in is only told 1 or 0 and the third round needs
        // 2.
        UserCenter::sharedInstance().currentUserInfo()->setGender(gender);
        auto feed = openFeed(page(row(scene(1) + "," + scene(2))));
        const auto cell = cellAt(*feed, 0);
        ASSERT_TRUE(cell);
        // Slot 3 is empty with two scenes, so this tap must do nothing; the next one, on slot 1,
        // opens "s2".
        cell->onClickedScene(centreOf(*cell->goodsIV(3)));
        cell->onClickedScene(centreOf(*cell->goodsIV(1)));
        // The push is animated, so the clock is moved past the transition before the top screen is
        // read.
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto top = navigator->topViewController();
        if (gender == 1) {
            const auto detail = std::dynamic_pointer_cast<GoodsDetailOfSceneVC>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->sid(), "s2");
            EXPECT_TRUE(detail->showAllScene());
        } else if (gender == 0) {
            const auto detail = std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->sid(), "s2");
        } else {
            EXPECT_EQ(top, feed);
        }
        // Each round starts again from the root, so a screen opened for one role cannot pass for
        // the next one's.
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SceneListVCTest, TheAvatarOpensTheGoddessProfile) {
    signIn(1);
    auto feed = openFeed(page(row(scene(1))));
    cellAt(*feed, 0)->headerIconClick();
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    // The id comes from the row's own goddess, not from one of her scenes.
    EXPECT_EQ(profile->uid(), "2001");
}

}  // namespace
