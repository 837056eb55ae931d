/*
 * Drives the chat review against a scripted service and checks what it posts to the chat and when
 * it leaves. The fixture records each NOTI_TOOLS_WRITE_FINISH in answers, openReview brings up
 * three goods with at most one liked, and tapLike sends a like and waits for its reply. The
 * waiting tests hold the like request, press a button, see that nothing was posted, then release
 * the request and read the single answer. The last test leaves the chat aside and checks the
 * request and source codes of the other detail screens.
 */
#include "goods/detail/GoodsDetailOfChatVC.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailOfNineCellVC.h"
#include "goods/detail/GoodsDetailOfOmnibusVC.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "goods/detail/GoodsDetailRequestManager.h"
#include "goods/detail/GoodsSelectView.h"
#include "goods/detail/GoodsSimilarListVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "summon/SummonTest.h"
#include "ui/QYIntroView.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kPicks = "/api/goods/goods_like_sortns";
constexpr const char* kLikePath = "/api/goods/goods_like";
constexpr const char* kLikeTaken = R"({"errCode":200,"data":{}})";
constexpr const char* kLikeRefused = R"({"errCode":400,"errMsg":"不行","data":{}})";

// Builds the list of goods 11, 12 and 13 with "fav" "1" for the given id only: "11" yields 1, 0,
// 0. An id outside the three leaves them all unliked.
std::string picksReply(const std::string& likedGid) {
    std::string list;
    for (const char* gid : {"11", "12", "13"}) {
        list += std::string(list.empty() ? "" : ",") + R"({"gid":")" + gid + R"(","fav":")" +
                (likedGid == gid ? "1" : "0") + R"("})";
    }
    return R"({"errCode":200,"data":{"list":[)" + list + "]}}";
}

class GoodsDetailOfChatVCTest : public SummonTest {
protected:
    // Likes are taken unless a test scripts another reply. The observer is in place before any
    // screen opens, so no answer can be missed.
    void SetUp() override {
        SummonTest::SetUp();
        service.reply("POST", kLikePath, kLikeTaken);
        sys::NotificationCenter::defaultCenter().addObserver(
            this, NOTI_TOOLS_WRITE_FINISH,
            [this](const sys::Notification& note) { answers.push_back(note.userInfo); });
    }
    // The observer's handler captures this fixture, so it is removed before the fixture goes away.
    void TearDown() override {
        sys::NotificationCenter::defaultCenter().removeObserver(this);
        SummonTest::TearDown();
    }
    std::shared_ptr<GoodsDetailOfChatVC> openReview(const std::string& likedGid) {
        // The reply and the ids come before the push, because loading the view sends the request
        // at once.
        service.reply("GET", kPicks, picksReply(likedGid));
        auto review = sys::ViewController::make<GoodsDetailOfChatVC>();
        review->setGids("11,12,13");
        auto goddess = std::make_shared<UserInfo>();
        goddess->setUserID(std::string(kGoddessID));
        review->setGoddess(goddess);
        navigator->pushViewController(review, false);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(loop().runUntil([&] { return review->displayArray().size() == 3; }));
        // The first-time tip over three goods goes with a tap.
        if (const auto tip = navigator->view()->findFirst<QYIntroView>())
            sys::EventDispatch::sharedInstance().tap(tip);
        return review;
    }
    // The like button of the shown goods, until the service answered.
    void tapLike(GoodsDetailOfChatVC& review) {
        // Counting the earlier requests first makes the wait below end on this tap's own request,
        // not on one from a previous tap.
        const auto sent = service.requests("POST", kLikePath).size();
        review.onClickFav();
        ASSERT_TRUE(
            loop().runUntil([&] { return service.requests("POST", kLikePath).size() > sent; }));
        // The request has only reached the service so far; the hidden loading view is the sign
        // that its reply was handled too.
        loop().runUntil([&] { return review.loadingView()->isHidden(); });
        clock().advance(GoodsDetailForMensVC::kFlightSeconds);
    }
    // Not a plain query: it moves the clock by one transition first, so a pop that has begun is
    // finished before the top screen is read.
    bool onTop(const std::shared_ptr<sys::ViewController>& screen) {
        clock().advance(sys::ViewController::kTransitionDuration);
        return navigator->topViewController() == screen;
    }

    std::vector<sys::Value> answers;
};

// Two visits to the same picks: the first changes nothing and leaves silently, the second adds a
// like and must post the whole liked list, not just the new goods.
TEST_F(GoodsDetailOfChatVCTest, ConfirmTellsTheChatOnlyWhatChanged) {
    auto review = openReview("11");
    EXPECT_TRUE(review->userInfoView()->isHidden());
    EXPECT_EQ(review->cart()->goodsCountOfShoppingCart(), 1u) << "his earlier like";
    const auto picks = service.requests("GET", kPicks).at(0);
    EXPECT_EQ(picks.queryValue("gids"), "11,12,13");
    EXPECT_EQ(picks.queryValue("uid"), kGoddessID);
    review->onClickConfirm();
    EXPECT_TRUE(answers.empty()) << "nothing changed";
    EXPECT_FALSE(onTop(review));

    // The first review was popped, so a new one is opened. Goods 11 is liked from the start and
    // one step forward shows 12; liking it gives a count of 2 and the list "11,12".
    review = openReview("11");
    review->pushToNextItemAnimation(false);
    tapLike(*review);
    EXPECT_EQ(service.requests("POST", kLikePath).back().formValue("gid"), "12");
    EXPECT_EQ(service.requests("POST", kLikePath).back().formValue("islike"), "1");
    review->onClickConfirm();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["tool"].asString(), "4");
    EXPECT_EQ(answers[0]["message"].asString(), "我选完了，喜欢其中的2件");
    EXPECT_EQ(answers[0]["goods"].asString(), "11,12");
    EXPECT_EQ(answers[0]["uid"].asString(), kGoddessID);
}

// 确定 pressed while a like or an unlike is on its way answers once the service took it.
TEST_F(GoodsDetailOfChatVCTest, ConfirmWaitsForTheLikeOnItsWay) {
    struct Case {
        const char* name;
        bool next;  // to the second goods first: a like; else an unlike of the first
        const char* goods;
    };
    // In the first case 11 is liked already and the held like adds 12. In the second 13 is liked
    // as well and the held request takes 11 away, which leaves "13".
    const Case cases[] = {{"like", true, "11,12"}, {"unlike of one of two", false, "13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        // The first goods liked earlier; for the unlike the third too, so one stays liked.
        const auto review = openReview("11");
        // Two steps forward reach 13, which is liked for good before the hold begins; two steps
        // back return to 11, the goods to be unliked.
        if (!c.next) {
            review->pushToNextItemAnimation(false);
            review->pushToNextItemAnimation(false);
            tapLike(*review);
            answers.clear();
            review->backToPrevItem();
            clock().advance(1);
            review->backToPrevItem();
            clock().advance(1);
        } else {
            review->pushToNextItemAnimation(false);
        }
        // The hold starts only now, because tapLike above waits for its reply and would not get
        // one from a held service.
        service.hold("POST", kLikePath);
        review->onClickFav();
        // The press must fall while the request is open, so the test waits until the service
        // really has it.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kLikePath) == 1; }));
        review->onClickConfirm();
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(onTop(review)) << "he waits for the like";
        service.release("POST", kLikePath);
        ASSERT_TRUE(loop().runUntil([&] { return !answers.empty(); }));
        // The confirm code runs twice, once for the press and once when the reply comes, but only
        // the second run may post.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]["goods"].asString(), c.goods);
        EXPECT_FALSE(onTop(review));
        clock().advance(2);
    }
}

// A like sent from the similar goods goes through the review's own request: 确定 waits for it
// too, and the answer names it only when the service took it.
TEST_F(GoodsDetailOfChatVCTest, ConfirmWaitsForALikeFromTheSimilarGoods) {
    service.reply("GET", GoodsSimilarListVC::kPath,
                  R"({"errCode":200,"data":{"nextpage":"0","list":[{"gid":"s1"},{"gid":"s2"}]}})");
    // The same steps run with the like from the similar goods taken and then refused; both times
    // the review has to wait for the reply.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        answers.clear();
        service.reply("POST", kLikePath, kLikeTaken);
        const auto review = openReview("11");
        review->pushToNextItemAnimation(false);
        // This like of 12 is taken in both passes and marks the review as changed. Without it the
        // refused pass would have no change to report, and the wait for an answer below would
        // fail.
        tapLike(*review);
        review->onClickSimilar();
        clock().advance(sys::ViewController::kTransitionDuration);
        // The cast also proves that the similar goods, and not the review, are on top now.
        const auto similar =
            std::dynamic_pointer_cast<GoodsSimilarListVC>(navigator->topViewController());
        ASSERT_TRUE(similar);
        ASSERT_TRUE(loop().runUntil(
            [&] { return similar->collectionViewModel()->modelItemArray().size() == 2; }));

        // Only the next like gets the outcome under test, and it is held so that the confirm press
        // comes before the reply.
        service.reply("POST", kLikePath, taken ? kLikeTaken : kLikeRefused);
        service.hold("POST", kLikePath);
        similar->goodsCellSelectedItem(std::dynamic_pointer_cast<GoodsItem>(
            similar->collectionViewModel()->modelItemArray().at(0)));
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kLikePath) == 1; }));
        // Back on the review without an animation while the like is still held; leaving the
        // similar goods must not make the review forget it.
        navigator->popViewControllerAnimated(false);
        review->onClickConfirm();
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(onTop(review)) << "he waits for the like";

        service.release("POST", kLikePath);
        ASSERT_TRUE(loop().runUntil([&] { return !answers.empty(); }));
        ASSERT_EQ(answers.size(), 1u);
        // A taken like puts s1 after the two goods liked before. A refused one leaves "11,12",
        // which is still posted because of the earlier like of 12.
        EXPECT_EQ(answers[0]["goods"].asString(), taken ? "11,12,s1" : "11,12");
        EXPECT_FALSE(onTop(review));
        clock().advance(2);  // the refusal's toast goes
    }
}

// An untick in the liked-goods panel on its way when he presses the goddess button: the answer
// waits for it and names the goods only while the service still holds the like.
TEST_F(GoodsDetailOfChatVCTest, ThePanelsButtonWaitsForAnUntickOnItsWay) {
    // Both passes start with 11 and 12 liked, and the service then takes or refuses the untick of
    // 12.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "untick taken" : "untick refused");
        answers.clear();
        service.reply("POST", kLikePath, kLikeTaken);
        const auto review = openReview("11");
        review->pushToNextItemAnimation(false);
        tapLike(*review);
        review->onClickFavCount();
        const auto panel = review->favGoodsView();
        ASSERT_TRUE(panel);
        // The panel lists 11 and 12, so index 1 below is the goods liked last.
        ASSERT_EQ(panel->dataArray().size(), 2u);

        service.reply("POST", kLikePath, taken ? kLikeTaken : kLikeRefused);
        service.hold("POST", kLikePath);
        // Selecting a goods that is already liked sends an unlike, as the "islike" of "0"
        // confirms.
        panel->goodsCellSelectedItem(panel->dataArray().at(1));
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kLikePath) == 1; }));
        EXPECT_EQ(service.requests("POST", kLikePath).back().formValue("islike"), "0");
        // The panel's button ends in the review's onClickGoddessAdvice, which remembers the press
        // because the untick is still open.
        panel->onClickGoddessAdvice();
        EXPECT_TRUE(answers.empty());

        service.release("POST", kLikePath);
        ASSERT_TRUE(loop().runUntil([&] { return !answers.empty(); }));
        ASSERT_EQ(answers.size(), 1u);
        // A taken untick leaves "11". After a refusal the service still holds the like of 12, so
        // the answer has to name both.
        EXPECT_EQ(answers[0]["goods"].asString(), taken ? "11" : "11,12");
        EXPECT_FALSE(onTop(review));
        clock().advance(2);
    }
}

// With the only like taken back the cart is empty, so the confirm button opens the alert instead
// of leaving. Both of its buttons are tried, and neither may post an answer.
TEST_F(GoodsDetailOfChatVCTest, LeavingWithNothingLikedAsksFirst) {
    const auto review = openReview("11");
    tapLike(*review);  // an unlike of the only liked goods
    EXPECT_EQ(service.requests("POST", kLikePath).back().formValue("islike"), "0");
    review->onClickConfirm();
    ASSERT_FALSE(sys::AlertView::visibleAlerts().empty());
    EXPECT_EQ(sys::AlertView::visibleAlerts().back()->message(), GoodsDetailOfChatVC::kLeaveUnseen);
    // "再看看" has no handler and just closes the alert, so the review stays and the confirm button
    // can be pressed again.
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("再看看");
    EXPECT_TRUE(onTop(review));
    review->onClickConfirm();
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("返回");
    EXPECT_FALSE(onTop(review));
    // The unlike did change something, but leaving through the alert posts nothing.
    EXPECT_TRUE(answers.empty());
}

// The panel's button posts without asking for a change, and leaves for the screen directly under
// the review.
TEST_F(GoodsDetailOfChatVCTest, ThePanelsOnlyButtonAnswersAndReturnsToTheChat) {
    // A screen of the test's own lies under the review, so that the return can be checked against
    // a known target.
    const auto below = sys::ViewController::make<sys::ViewController>();
    navigator->pushViewController(below, false);
    const auto review = openReview("11");
    review->onClickFavCount();
    const auto panel = review->favGoodsView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->friendAdvice()->frame().width(), 0) << "no friends' advice here";
    // With the friends' button at width 0 the goddess button fills the row: 320 less 20 is 300.
    EXPECT_EQ(panel->goddessAdvice()->frame().width(), 320 - 20);
    // No like was sent in this test, so the press is not held back and the answer is there as soon
    // as the call returns.
    panel->onClickGoddessAdvice();
    ASSERT_EQ(answers.size(), 1u) << "also when nothing changed";
    EXPECT_EQ(answers[0]["goods"].asString(), "11");
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), below);
}

// Each place a man reaches the detail from asks its own list and tells where the goods were.
TEST_F(GoodsDetailOfChatVCTest, EachSourceLoadsItsOwnList) {
    struct Case {
        // A factory, so each screen is made only when its turn comes, after its reply has been
        // scripted.
        std::function<std::shared_ptr<GoodsDetailForMensVC>()> make;
        std::string path;
        std::vector<std::pair<std::string, std::string>> params;
        std::string source, sourceID;
    };
    auto goddess = std::make_shared<UserInfo>();
    goddess->setUserID(std::string(kGoddessID));
    const std::vector<Case> cases{
        {[] {
             auto s = sys::ViewController::make<GoodsDetailOfSceneVC>();
             s->setSid("7");
             // This flag picks the list: with it the scene screen asks scene_list, while the next
             // case has the same sid without it and asks get_scene_one.
             s->setShowAllScene(true);
             return s;
         },
         "/api/goods/scene_list",
         {{"sid", "7"}},
         "1",
         "7"},
        {[] {
             auto s = sys::ViewController::make<GoodsDetailOfSceneVC>();
             s->setSid("7");
             return s;
         },
         "/api/home/get_scene_one",
         {{"sid", "7"}},
         "1",
         "7"},
        {[] {
             auto s = sys::ViewController::make<GoodsDetailOfOmnibusVC>();
             s->setJid("3");
             s->setGid("11");
             return s;
         },
         "/api/goods/get_goods",
         {{"jid", "3"}, {"gid", "11"}},
         "7",
         "3"},
        {[goddess] {
             auto s = sys::ViewController::make<GoodsDetailOfGoodsVC>();
             s->setGid("11");
             // The goddess given here must go out as the "goddess_uid" parameter, next to the
             // goods id.
             s->setGoddess(goddess);
             s->setSourceType("2");
             s->setSourceID("9");
             return s;
         },
         "/api/goods/scene_list",
         {{"gid", "11"}, {"goddess_uid", kGoddessID}},
         "2",
         "9"},
        {[] {
             auto s = sys::ViewController::make<GoodsDetailOfNineCellVC>();
             s->setFid("4");
             s->setGid("11");
             return s;
         },
         "api/goods/feed_list",
         {{"fid", "4"}, {"gid", "11"}},
         "5",
         "4"},
    };
    // One reply serves all the cases: data carries a "gid" of its own as well as a "list" with one
    // goods, and each screen has to end up showing one.
    const std::string entry = R"({"errCode":200,"data":{"gid":"11","list":[{"gid":"11"}]}})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The nine-cell case names its path without a leading slash; the service is scripted and
        // asked with one, so it is added where it lacks.
        const std::string path = c.path.front() == '/' ? c.path : "/" + c.path;
        service.reply("GET", path, entry);
        // Two cases share the scene_list path. The count taken before the push is the index of
        // this screen's own request, so the later case does not read the earlier one's parameters.
        const auto asked = service.requests("GET", path).size();
        const auto screen = c.make();
        navigator->pushViewController(screen, false);
        ASSERT_TRUE(loop().runUntil([&] { return screen->displayArray().size() == 1; }));
        const auto sent = service.requests("GET", path).at(asked);
        for (const auto& [key, value] : c.params) EXPECT_EQ(sent.queryValue(key), value) << key;
        EXPECT_EQ(screen->goodsSource(), c.source);
        EXPECT_EQ(screen->goodsSourceID(), c.sourceID);
        // The source code and id must also have reached the request manager, not just be returned
        // by the screen.
        EXPECT_EQ(screen->requestManager()->sourceType(), c.source);
        EXPECT_EQ(screen->requestManager()->sourceID(), c.sourceID);
    }
}

}  // namespace
