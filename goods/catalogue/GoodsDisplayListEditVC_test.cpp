/*
 * Drives the edit grid through a real navigator and a scripted service. Rows are put straight into
 * the model, so a test decides what the list holds at any moment, including while a delete is
 * under way. The cases cover the edit switch, a delete that succeeds after the list has changed, a
 * delete that fails, and the detail screen a tap opens for two roles. Cells are looked up only
 * after a layout pass, because a reload alone need not have produced them.
 */
#include "goods/catalogue/GoodsDisplayListEditVC.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailVC.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "ui/TNListModel.h"

namespace {

// The user, nickname, source and detail ID are the values the tap test expects to find again on
// the man's detail screen.
std::shared_ptr<TJGoodsItem> goods(const std::string& gid) {
    auto item = std::make_shared<TJGoodsItem>();
    item->setGid(gid);
    item->setUserID(std::string("7"));
    item->setNickname(std::string("小雅"));
    item->setSource(std::string("1"));
    item->setDetailID(std::string("s3"));
    return item;
}

class GoodsDisplayListEditVCTest : public GoodsCatalogueTest {
protected:
    // The loop runs idle before the rows go in, so work queued by the push can't disturb them
    // afterwards.
    std::shared_ptr<GoodsDisplayListEditVC> open(std::vector<std::string> gids) {
        auto screen = std::make_shared<GoodsDisplayListEditVC>();
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        fill(*screen, gids);
        return screen;
    }
    // Every call makes new item objects. A second fill therefore acts as a refresh: equal gids,
    // but none of the earlier pointers.
    void fill(GoodsDisplayListEditVC& screen, const std::vector<std::string>& gids) {
        TNListModel::Items items;
        for (const auto& gid : gids) items.push_back(goods(gid));
        screen.collectionViewModel()->setModelItemArray(std::move(items));
        screen.reloadData();
        screen.collectionView()->layoutIfNeeded();
    }
    // The cast is dereferenced unchecked, which holds because fill() puts only TJGoodsItem records
    // in the model.
    std::vector<std::string> gids(const GoodsDisplayListEditVC& screen) const {
        std::vector<std::string> list;
        for (const auto& item : screen.collectionViewModel()->modelItemArray()) {
            list.push_back(std::dynamic_pointer_cast<GoodsItem>(item)->gid());
        }
        return list;
    }
    // Callers dereference the result, so the row must be laid out already.
    std::shared_ptr<GoodsCell> cell(GoodsDisplayListEditVC& screen, std::int64_t row) {
        return std::dynamic_pointer_cast<GoodsCell>(
            screen.collectionView()->cellForItemAtIndexPath({0, row}));
    }
};

TEST_F(GoodsDisplayListEditVCTest, EditModeShowsTheDeleteButtonsAndFlipsBack) {
    const auto screen = open({"g1", "g2"});
    EXPECT_TRUE(cell(*screen, 0)->delButton()->isHidden());
    EXPECT_TRUE(cell(*screen, 0)->choulaoLabel()->isHidden());
    screen->onClickEdit();
    // The flip only asks for a reload; the layout pass sets the cells up again with the new mode
    // before they are read.
    screen->collectionView()->layoutIfNeeded();
    EXPECT_FALSE(cell(*screen, 1)->delButton()->isHidden());
    screen->onClickEdit();
    screen->collectionView()->layoutIfNeeded();
    EXPECT_TRUE(cell(*screen, 1)->delButton()->isHidden());
    EXPECT_FALSE(screen->isEdit());
}

TEST_F(GoodsDisplayListEditVCTest, ADeleteRemovesItsGoodsWhereverTheListNowHoldsIt) {
    // A reference, not a copy: it is taken before the delete and read afterwards, when the counter
    // has moved on.
    const int& changes = count(NOTI_DRESSROOM_COLLECTIONCHANGED);
    sys::Value posted;
    const auto token = std::make_shared<int>();
    sys::NotificationCenter::defaultCenter().addObserver(
        token, NOTI_DRESSROOM_COLLECTIONCHANGED,
        [&](const sys::Notification& note) { posted = note.userInfo; });
    service.reply("GET", RequestManagerOfCollection::kDeletePath, R"({"errCode":200,"data":{}})");
    // Holding the reply keeps the delete in flight, which leaves room to change the list before
    // the answer arrives.
    service.hold("GET", RequestManagerOfCollection::kDeletePath);
    const auto screen = open({"g1", "g2", "g3"});
    screen->onClickEdit();
    screen->collectionView()->layoutIfNeeded();
    // Row 1 is g2 now. After the refresh below, g2 is at row 3 and row 1 is g1, so removal by the
    // old row would take the wrong goods.
    screen->goodsCellDelete(*cell(*screen, 1));
    // The request must have reached the service before the list changes, or the test would not
    // cover a delete already sent.
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", RequestManagerOfCollection::kDeletePath) == 1; }));
    EXPECT_EQ(
        service.requests("GET", RequestManagerOfCollection::kDeletePath).at(0).queryValue("gid"),
        "g2");
    fill(*screen, {"g0", "g1", "g3", "g2"});  // a refresh came first
    service.release("GET", RequestManagerOfCollection::kDeletePath);
    settle();
    EXPECT_EQ(gids(*screen), (std::vector<std::string>{"g0", "g1", "g3"}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(posted["gid"].asString(), "g2");
}

TEST_F(GoodsDisplayListEditVCTest, AFailedDeleteChangesNothing) {
    const int& changes = count(NOTI_DRESSROOM_COLLECTIONCHANGED);
    // The service answers, but with an error code; its errMsg is the text the alert must show.
    service.reply("GET", RequestManagerOfCollection::kDeletePath,
                  R"({"errCode":500,"errMsg":"删除失败"})");
    const auto screen = open({"g1"});
    screen->goodsCellDelete(*cell(*screen, 0));
    settle();
    EXPECT_EQ(gids(*screen), (std::vector<std::string>{"g1"}));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(shows("删除失败"));
}

TEST_F(GoodsDisplayListEditVCTest, ATapOpensTheDetailThatSuitsTheRole) {
    const auto screen = open({"g1"});
    // The tap handler is called directly with its own record; the grid's row plays no part in the
    // choice of screen.
    screen->TNBaseTableViewControllerItemSelected(goods("g1"), {0, 0});
    loop().runUntilIdle();
    const auto single = std::dynamic_pointer_cast<GoodsDetailVC>(navigator->topViewController());
    ASSERT_TRUE(single) << "a goddess gets the single goods detail";
    EXPECT_EQ(single->gid(), "g1");
    // Popping brings the grid back to the top, so the next check can't pass on the first detail
    // screen.
    navigator->popViewControllerAnimated(false);

    // The role is read at each tap, so the same open grid takes the other branch once the saved
    // user's gender is 1.
    auto man = UserCenter::sharedInstance().currentUserInfo();
    man->setGender(1);
    UserCenter::sharedInstance().saveCurrentUser(man);
    screen->TNBaseTableViewControllerItemSelected(goods("g1"), {0, 0});
    loop().runUntilIdle();
    const auto bySource =
        std::dynamic_pointer_cast<GoodsDetailOfGoodsVC>(navigator->topViewController());
    ASSERT_TRUE(bySource);
    EXPECT_EQ(bySource->goddess()->userID(), "7");
    EXPECT_EQ(bySource->goddess()->nickName(), "小雅");
    EXPECT_EQ(bySource->sourceType(), "1");
    EXPECT_EQ(bySource->sourceID(), "s3");
}

}  // namespace
