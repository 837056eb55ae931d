/*
 * Drives the screen against a scripted service: a test signs in with a gender, sets the reply for
 * the detail path, opens the screen through openDetail(), and then checks requests, toasts and the
 * navigator's top controller. The reply must be set before opening, because the screen sends its
 * first request as it loads. Gender is read at the tap, so one test can sign in again and follow
 * another branch.
 */
#include "feeds/OmnibusDetailVC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "account/UserCenter.h"
#include "chat/ChatNotifications.h"
#include "feeds/FeedsTest.h"
#include "feeds/OmnibusDetailHeaderView.h"
#include "feeds/OmnibusModel.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatVC.h"
#include "goods/detail/GoodsDetailOfOmnibusVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "rewards/ShareView.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kDetailPath = OmnibusDetailVC::kPath;

// Lists goods with gids from `from` to `to`, both included: goods(1, 2) gives two entries, and
// goods(2, 1) gives an empty string, which still makes a valid empty list.
std::string goods(int from, int to) {
    std::string list;
    for (int gid = from; gid <= to; ++gid) {
        list += (list.empty() ? "" : ",") + std::string(R"({"gid": ")") + std::to_string(gid) +
                R"(", "title": "商品", "price": "99"})";
    }
    return list;
}

// fav and next are placed between quotes, so they reach the parser as strings. Tests that need a
// loaded picture set it on the header themselves.
std::string detailPage(const std::string& fav, const std::string& list, const std::string& next) {
    return R"({"errCode": 200, "data": {"jid": "7", "title": "通勤一周", "msg": "六件单品",
        "photo": "http://127.0.0.1:9/o.jpg", "nickname": "苏小暖", "info": "爱穿搭",
        "tag": ["通勤", "衬衫"], "fav": ")" +
           fav + R"(", "nextpage": ")" + next + R"(", "list": [)" + list + "]}}";
}

class OmnibusDetailVCTest : public feeds_test::ScreenTest {
protected:
    // The jid and the partner are set before the push, since loading the view sends the request
    // with the jid. Then the reply is let in, and the forced layout makes the collection view ask
    // for its header, so headerView() can be checked.
    std::shared_ptr<OmnibusDetailVC> openDetail(std::shared_ptr<UserInfo> chatPartner = nullptr) {
        auto detail = sys::ViewController::make<OmnibusDetailVC>();
        detail->setJid("7");
        detail->setGoddessInfo(std::move(chatPartner));
        navigator->pushViewController(detail, false);
        settle();
        detail->collectionView()->layoutIfNeeded();
        return detail;
    }
    // Calls the selection hook directly with a zero-based index: item 2 of goods(1, 5) is gid 3.
    // The loop then runs so that the push can finish.
    void tapGoods(OmnibusDetailVC& detail, std::int64_t item) {
        const auto& items = detail.collectionViewModel()->modelItemArray();
        detail.TNBaseTableViewControllerItemSelected(items.at(static_cast<std::size_t>(item)),
                                                     sys::IndexPath::forItem(item, 0));
        loop().runUntilIdle();
    }
    std::string favImage(const OmnibusDetailVC& detail) {
        return detail.favButton()->image()->name();
    }
};

TEST_F(OmnibusDetailVCTest, TheFirstPageFillsTheHeaderOnceAndARefreshKeepsIt) {
    signIn(1);
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 2), "0"));
    const auto detail = openDetail();
    EXPECT_EQ(sent("GET", kDetailPath, "jid"), "7");
    EXPECT_EQ(sent("GET", kDetailPath, "nextpage"), "0");
    const auto header = detail->headerView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), "通勤一周");
    EXPECT_EQ(header->nicknameLabel()->text(), "苏小暖");
    EXPECT_EQ(header->introLabel()->text(), "爱穿搭");
    EXPECT_EQ(header->detailLabel()->text(), "六件单品");
    EXPECT_EQ(header->frame().height(), header->tagsView()->frame().maxY() + 5);
    EXPECT_EQ(favImage(*detail), "fav_black");

    // The screen's omnibus is set to liked while the next reply says "0", so a second reading of
    // the omnibus would show up as a lost like.
    detail->model()->setIsFav(true);
    service.reply("GET", kDetailPath, detailPage("0", goods(3, 3), "0"));
    detail->requestData(0);
    settle();
    // One item instead of two proves that the refresh did arrive, so the kept like below isn't
    // merely the result of a missing reply.
    EXPECT_EQ(detail->collectionViewModel()->modelItemArray().size(), 1u);
    EXPECT_TRUE(detail->model()->isFav()) << "the omnibus of the first page stays";
    EXPECT_EQ(detail->headerView(), header);
}

TEST_F(OmnibusDetailVCTest, TheLikeButtonFollowsOnlyConfirmedLikes) {
    signIn(1);
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 1), "0"));
    const auto detail = openDetail();
    // The failing reply comes first, to show that neither the model nor the icon moves ahead of
    // the server's answer.
    service.reply("GET", "/api/goods/goods_collection",
                  R"({"errCode": 500, "errMsg": "稍后再试"})");
    detail->onClickFav();
    settle();
    EXPECT_FALSE(detail->model()->isFav());
    EXPECT_EQ(favImage(*detail), "fav_black");
    // The service's errMsg reaches the toast through the error's domain.
    EXPECT_EQ(toasts().back(), "稍后再试");

    service.reply("GET", "/api/goods/goods_collection", R"({"errCode": 200, "data": {}})");
    detail->onClickFav();
    settle();
    EXPECT_EQ(sent("GET", "/api/goods/goods_collection", "jid", 1), "7");
    EXPECT_TRUE(detail->model()->isFav());
    EXPECT_EQ(favImage(*detail), "fav_black_h");
}

TEST_F(OmnibusDetailVCTest, AGoodsTapOpensTheDetailOfTheRole) {
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 2), "0"));
    signIn(0);
    const auto forGoddess = openDetail();
    tapGoods(*forGoddess, 1);
    const auto scene =
        std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator->topViewController());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->gid(), "2");
    EXPECT_EQ(scene->jid(), "7");

    // The second sign-in changes the role for the next tap; the same scripted reply serves both
    // openings.
    signIn(1);
    const auto forMan = openDetail();
    tapGoods(*forMan, 0);
    const auto goodsDetail =
        std::dynamic_pointer_cast<GoodsDetailOfOmnibusVC>(navigator->topViewController());
    ASSERT_TRUE(goodsDetail);
    EXPECT_EQ(goodsDetail->gid(), "1");
    EXPECT_EQ(goodsDetail->jid(), "7");
    EXPECT_TRUE(goodsDetail->isHiddenUserinfoView());
}

TEST_F(OmnibusDetailVCTest, AManFromAChatReviewsTheTappedGoodsFirstAndAnswersWithHisLikes) {
    signIn(1);
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 5), "0"));
    auto partner = std::make_shared<UserInfo>();
    partner->setUserID(std::string(kGoddessID));
    // A plain controller stands in for the chat. It must lie directly below the screen, because
    // submitting pops to whatever is there.
    const auto chat = sys::ViewController::make<sys::ViewController>();
    navigator->pushViewController(chat, false);
    const auto detail = openDetail(partner);
    tapGoods(*detail, 2);
    const auto review =
        std::dynamic_pointer_cast<GoodsDetailOfChatVC>(navigator->topViewController());
    ASSERT_TRUE(review);
    // Index 2 is gid 3, which moves to the front while the others keep their order.
    EXPECT_EQ(review->gids(), "3,1,2,4,5");
    // The two sevens have different origins: the source type is a constant in the screen, and the
    // source id is the jid this test opened.
    EXPECT_EQ(review->sourceType(), "7");
    EXPECT_EQ(review->sourceID(), "7");

    const auto cart = detail->reviewCart();
    ASSERT_TRUE(cart);
    EXPECT_EQ(review->cart(), cart) << "the review likes into the screen's cart";
    // Nothing is liked yet, so this submit only shows the message, and the same cart can be
    // submitted again below.
    cart->submitShoppingCart();
    EXPECT_EQ(toasts().back(), OmnibusDetailVC::kNothingLiked);

    std::vector<sys::Value> answers;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_TOOLS_WRITE_FINISH,
        [&](const sys::Notification& note) { answers.push_back(note.userInfo); });
    // A gid is enough for each liked item, since the answer is made of the count and the gids.
    for (const char* gid : {"3", "5"}) {
        auto liked = std::make_shared<GoodsItem>();
        liked->setGid(std::string(gid));
        cart->saveGoods(liked);
    }
    cart->submitShoppingCart();
    // The observer writes into a local vector, so it is removed before the assertion below, which
    // could leave the test early.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["tool"].asString(), "4");
    EXPECT_EQ(answers[0]["message"].asString(), "我选完了，喜欢其中的2件");
    EXPECT_EQ(answers[0]["goods"].asString(), "3,5");
    EXPECT_EQ(answers[0]["uid"].asString(), kGoddessID);
    loop().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), chat) << "back in the chat";
}

TEST_F(OmnibusDetailVCTest, ShareOpensOnePanelAtATimeAndSavesTheHeaderPicture) {
    signIn(1);
    // The photo library is shared by the whole process; the reset makes the count of 1 at the end
    // belong to this test alone.
    sys::PhotoLibrary::shared().resetForTesting();
    sys::Config::shared().setForTesting("statistics_host", service.baseUrl());
    service.reply("GET", "/c.html", "ok", 200, "text/plain");
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 1), "0"));
    const auto detail = openDetail();
    detail->onClickShare();
    const auto panel = detail->shareView();
    ASSERT_TRUE(panel);
    // The first panel is still in the view, so this click returns early and the pointer stays the
    // same.
    detail->onClickShare();
    EXPECT_EQ(detail->shareView(), panel);
    // The statistic is sent asynchronously, so the test waits for its arrival before reading the
    // query.
    ASSERT_TRUE(loop().runUntil([&] { return !service.requests("GET", "/c.html").empty(); }));
    EXPECT_EQ(service.requests("GET", "/c.html")[0].queryValue("tag"), "select_share_click");
    EXPECT_EQ(service.requests("GET", "/c.html")[0].queryValue("jid"), "7");

    // Without a picture the failure toast appears at once, with no loop run needed, and nothing is
    // saved; that is why the later count is 1 and not 2.
    detail->headerView()->photoIV()->setImage(nullptr);
    detail->shareWithTag(106);
    EXPECT_EQ(toasts().back(), "保存图片失败");
    detail->headerView()->photoIV()->setImage(sys::Image::named("placeHolder_image_01"));
    detail->shareWithTag(106);
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    EXPECT_EQ(toasts().back(), "保存图片成功");
}

TEST_F(OmnibusDetailVCTest, ASavedPicturesAnswerIsHeardOnlyWhileItsSessionStands) {
    signIn(1);
    sys::PhotoLibrary::shared().resetForTesting();
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 1), "0"));
    const auto detail = openDetail();
    detail->headerView()->photoIV()->setImage(sys::Image::named("placeHolder_image_01"));
    detail->shareWithTag(106);
    // The logout falls between the start of the save and the loop run that delivers its answer, so
    // the answer finds the session ended.
    UserCenter::sharedInstance().logout();
    loop().runUntilIdle();
    EXPECT_EQ(sys::PhotoLibrary::shared().savedImages().size(), 1u);
    const auto shown = toasts();
    // Counts the message over all toasts instead of checking the last one, so it can't hide behind
    // another toast.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "保存图片成功"), 0);
}

TEST_F(OmnibusDetailVCTest, AShareToQQZoneShowsTheKitsFailureAndClaimsNothing) {
    signIn(1);
    sys::Config::shared().setForTesting("statistics_host", service.baseUrl());
    service.reply("GET", "/c.html", "ok", 200, "text/plain");
    service.reply("GET", kDetailPath, detailPage("0", goods(1, 1), "0"));
    const auto detail = openDetail();
    detail->onClickShare();
    const auto panel = detail->shareView();
    ASSERT_TRUE(panel && panel->qqzoneView());
    // Lets the slide-in finish before the tap; the same wait after the tap lets the panel slide
    // out and leave its superview.
    clock().advance(ShareView::kSlideDuration);

    // The tap goes through event dispatch and not shareWithTag(), so the panel's own button wiring
    // is tested too.
    sys::EventDispatch::sharedInstance().tap(
        panel->qqzoneView()->viewWithTag(ShareView::kQZoneTag));
    clock().advance(ShareView::kSlideDuration);
    loop().runUntilIdle();
    EXPECT_EQ(panel->superview(), nullptr) << "the panel closes";
    const auto shown = toasts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "分享失败，请重新尝试");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "分享成功"), 0);
    // The opening click may have sent its own statistic, so each request's tag is checked instead
    // of expecting no requests.
    for (const auto& request : service.requests("GET", "/c.html")) {
        EXPECT_NE(request.queryValue("tag"), "select_share_success");
    }
}

}  // namespace
