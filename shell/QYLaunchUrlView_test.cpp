/*
 * Follows the rewards in a reply's "common" part from the request engine to the window: coins for
 * a point, and a promotion pop-up for a url_info. Most tests go through requestWithCommon(), which
 * registers a reply, sends the request, can change the session in between, and runs the loop until
 * the request has ended. Delays and animations then run on the test clock, so the checks sit a
 * hundredth of a second to either side of an expected moment. The last test builds the pop-up
 * directly to try its picture and its close button.
 */
#include "shell/QYLaunchUrlView.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/SessionCases.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "rewards/CoinAnimationView.h"
#include "rewards/ShareModel.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYWebShareVC.h"
#include "shell/ShellTestFixture.h"
#include "ui/QYIntroView.h"

namespace {

// A bare member without outer braces, so it can be joined with a "point" member inside the
// "common" object.
constexpr const char* kUrlInfo =
    R"("url_info":{"share_url":"http://h.example/promo","share_image":"http://h.example/s.png",)"
    R"("share_title":"春装","share_content":"来看看","imageurl":"http://h.example/pop.png"})";

class RewardReactionTest : public shelltest::ShellTest {
protected:
    // Sends a request of the method with the reply's "common" part, runs `beforeReply` before
    // the reply is handled; true once its completion ran.
    bool requestWithCommon(std::int64_t method, const std::string& common,
                           const std::function<void()>& beforeReply = {}) {
        const char* http = method == HttpRequestEngine::kGet ? "GET" : "POST";
        service.reply(http, "/api/list", R"({"errCode":200,"data":{},"common":{)" + common + "}}");
        bool completed = false;
        HttpRequestEngine::sharedInstance().makeRequestFromUrl(
            "/api/list", method, 0, {}, nullptr,
            [&](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
                completed = true;
                // Counted inside the completion, so a test can tell coins that were there already
                // from coins that came after it.
                coinsAtCompletion = coins();
            },
            nullptr);
        // Runs when the request is on its way and the loop has not yet handled the reply; a
        // session ended here ends between the two.
        if (beforeReply) beforeReply();
        // A reply to an ended session reaches no block: then the request's end is waited for.
        const bool ended = loop().runUntil([&] {
            return completed || HttpRequestEngine::sharedInstance().manager().operations().empty();
        });
        // The reactions follow the completion, so the loop has to run dry before coins or pop-ups
        // are counted.
        loop().runUntilIdle();
        return ended;
    }
    std::shared_ptr<QYLaunchUrlView> popUp() const {
        return app().keyWindow()->findFirst<QYLaunchUrlView>();
    }
    std::size_t coins() const { return app().keyWindow()->findAll<CoinAnimationView>().size(); }
    // The window's child that a finger at `point` (window coordinates) reaches.
    sys::ViewPtr topmostAt(sys::Point point) const {
        const auto window = app().keyWindow();
        // The hit is the deepest view, perhaps a picture or a button, so the walk climbs until the
        // parent is the window. Null means that the point reached no child of the window.
        auto hit = window->hitTest(point);
        while (hit && hit->superview() != window) hit = hit->superview();
        return hit;
    }
    std::size_t coinsAtCompletion = 0;
};

TEST_F(RewardReactionTest, CoinsFirstThenThePromotionTwoOrFourSecondsLater) {
    struct Case {
        std::string common;
        std::size_t coins;
        bool popUp;
        double dropsAfter;
    };
    // Coins push the drop from 2 seconds to 4. A point sent as the number 5 gives no coins, so its
    // promotion keeps the 2. A url_info with just the link or just the picture makes no pop-up.
    const Case cases[] = {
        {R"("point":"5","point_msg":"每日登录奖励",)" + std::string(kUrlInfo), 1, true, 4},
        {kUrlInfo, 0, true, 2},
        {R"("point":5,)" + std::string(kUrlInfo), 0, true, 2},
        {R"("point":"5")", 1, false, 0},
        {R"("url_info":{"share_url":"http://h.example/promo"})", 0, false, 0},
        {R"("url_info":{"imageurl":"http://h.example/pop.png"})", 0, false, 0},
        {R"("url_info":{})", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.common);
        TearDown();
        SetUp();
        ASSERT_TRUE(requestWithCommon(HttpRequestEngine::kGet, c.common));
        EXPECT_EQ(coinsAtCompletion, 0u) << "the reactions come after the completion";
        EXPECT_EQ(coins(), c.coins);
        if (c.coins) {
            EXPECT_EQ(app().keyWindow()->findFirst<CoinAnimationView>()->awardLabel()->text(),
                      "积分 +5");
        }
        ASSERT_EQ(popUp() != nullptr, c.popUp);
        if (!c.popUp) continue;
        EXPECT_EQ(popUp()->frame().y(), -568) << "waits above the screen, taking no touches";
        // With coins this is 4 + 0.7 - 0.01 = 4.69 seconds, when the card is still partly above
        // the screen; the next step makes it 4.71, and it has landed. The presentation frame is
        // read because it shows the place in mid-animation.
        clock().advance(c.dropsAfter + QYLaunchUrlView::kDropDuration - 0.01);
        EXPECT_LT(sys::Animation::presentationFrame(*popUp()).y(), 0);
        clock().advance(0.02);
        EXPECT_EQ(sys::Animation::presentationFrame(*popUp()).y(), 0);
        EXPECT_DOUBLE_EQ(popUp()->alphaView()->alpha(), 0.2);
    }
}

TEST_F(RewardReactionTest, PostRepliesAddNothingAndRepeatsStackNewestOnTop) {
    // The same "common" part as in the GET requests below, so the method alone makes the
    // difference.
    ASSERT_TRUE(
        requestWithCommon(HttpRequestEngine::kPost, R"("point":"5",)" + std::string(kUrlInfo)));
    EXPECT_EQ(coins(), 0u);
    EXPECT_EQ(popUp(), nullptr);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(
            requestWithCommon(HttpRequestEngine::kGet, R"("point":"5",)" + std::string(kUrlInfo)));
    }
    EXPECT_EQ(coins(), 2u) << "each reply its own coins";
    // The views come in the order they were added: the front one belongs to the first reply, the
    // back one to the second, which lies on top.
    const auto popUps = app().keyWindow()->findAll<QYLaunchUrlView>();
    ASSERT_EQ(popUps.size(), 2u) << "each reply its own pop-up";

    const auto awards = app().keyWindow()->findAll<CoinAnimationView>();
    EXPECT_FALSE(awards.front()->isHidden());
    EXPECT_FALSE(awards.back()->isHidden()) << "both show at once";
    EXPECT_EQ(topmostAt(app().keyWindow()->bounds().center()), awards.back());
    sys::EventDispatch::sharedInstance().tap(awards.back());
    EXPECT_EQ(coins(), 1u) << "a tap removes the coins it hit";
    EXPECT_EQ(awards.front()->superview(), app().keyWindow()) << "the one beneath stays";
    sys::EventDispatch::sharedInstance().tap(awards.front());
    EXPECT_EQ(coins(), 0u);

    // Both replies carried a point, so both pop-ups wait 4 seconds before the 0.7 of the drop.
    clock().advance(4 + QYLaunchUrlView::kDropDuration);
    EXPECT_EQ(popUps.front()->frame().y(), 0);
    EXPECT_EQ(popUps.back()->frame().y(), 0) << "both drop in after their delay";
    // The card's frame is in the pop-up's coordinates, while topmostAt() wants the window's. The
    // point is worked out once, while the newest pop-up is still in the window, and serves for
    // both checks.
    const sys::Point cardMiddle =
        popUps.back()->convertPoint(popUps.back()->animationView()->frame().center(), nullptr);
    EXPECT_EQ(topmostAt(cardMiddle), popUps.back()) << "the newest on top";
    popUps.back()->close();
    clock().advance(QYLaunchUrlView::kCloseDuration + 0.01);
    EXPECT_EQ(popUps.back()->superview(), nullptr);
    EXPECT_EQ(popUps.front()->superview(), app().keyWindow()) << "each closes on its own";
    EXPECT_EQ(topmostAt(cardMiddle), popUps.front());
    popUps.front()->close();
    clock().advance(QYLaunchUrlView::kCloseDuration + 0.01);
    EXPECT_EQ(popUps.front()->superview(), nullptr);

    // Untouched, an award fades and goes by itself.
    loop().runUntilIdle();
    // The award is measured as a difference from the count before it, so the check does not rest
    // on an empty window.
    const std::size_t before = coins();
    ASSERT_TRUE(requestWithCommon(HttpRequestEngine::kGet, R"("point":"5")"));
    ASSERT_EQ(coins(), before + 1);
    clock().advance(CoinAnimationView::kTotalDuration - 0.01);
    EXPECT_EQ(coins(), before + 1);
    clock().advance(0.02);
    loop().runUntilIdle();
    EXPECT_EQ(coins(), before);
}

// A promotion made while a session stood never drops on whoever is signed in after it has
// ended.
TEST_F(RewardReactionTest, APromotionOfAnEndedSessionLeavesUnseen) {
    // The callback signs in someone else, with another gender and id, for the cases that need a
    // next person. Each case says by `stands` whether the first session survives its `meanwhile`.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([this] { signIn(0, "43"); })) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        signIn(1);
        ASSERT_TRUE(requestWithCommon(HttpRequestEngine::kGet, kUrlInfo));
        // Held strongly, so the view can still be examined after it has left the window.
        const auto delayed = popUp();
        ASSERT_TRUE(delayed);
        c.meanwhile();
        // This reply has no point, so the drop begins after 2 seconds and ends at 2.7.
        clock().advance(2 + QYLaunchUrlView::kDropDuration);
        loop().runUntilIdle();
        // One comparison serves both outcomes: with a standing session the pop-up must be in the
        // window and at y 0, otherwise that must not hold.
        EXPECT_EQ(delayed->superview() != nullptr && delayed->frame().y() == 0, c.stands);
    }
}

// The coins and the promotion of a reply belong to the session its request went out under: a
// reply that comes after that session ended shows the next person nothing.
TEST_F(RewardReactionTest, TheRewardsOfAReplyToAnEndedSessionShowNothing) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([this] { signIn(0, "43"); })) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        signIn(1);
        // Here the session changes before the reply is handled, whereas the test above changes it
        // when the pop-up is already waiting.
        ASSERT_TRUE(requestWithCommon(HttpRequestEngine::kGet,
                                      R"("point":"5",)" + std::string(kUrlInfo), c.meanwhile));
        EXPECT_EQ(coins(), c.stands ? 1u : 0u);
        clock().advance(4 + QYLaunchUrlView::kDropDuration);
        loop().runUntilIdle();
        const auto shown = popUp();
        // The pop-up may be missing altogether, so the pointer is tested before its place is.
        EXPECT_EQ(shown != nullptr && shown->frame().y() == 0, c.stands);
    }
}

TEST_F(RewardReactionTest, TheDailyCoinsFlyAtOnceOverTheFirstStartTip) {
    // The tip goes into the window before the request, so the award is added later and has to end
    // up above it.
    const auto tip = sys::View::make<QYIntroView>(app().keyWindow()->bounds());
    app().keyWindow()->addSubview(tip);
    loop().runUntilIdle();
    ASSERT_FALSE(tip->isHidden());

    ASSERT_TRUE(
        requestWithCommon(HttpRequestEngine::kGet, R"("point":"5","point_msg":"每日登录奖励")"));
    const auto award = app().keyWindow()->findFirst<CoinAnimationView>();
    ASSERT_TRUE(award);
    EXPECT_FALSE(award->isHidden());
    EXPECT_FALSE(tip->isHidden()) << "the tip stays beneath";
    const sys::Point middle = app().keyWindow()->bounds().center();
    EXPECT_EQ(topmostAt(middle), award) << "the award over the tip";
    // After one interval there must be a second image view, which means that a coin has joined the
    // bag.
    clock().advance(CoinAnimationView::kCoinInterval);
    EXPECT_GT(award->findAll<sys::ImageView>().size(), 1u) << "coins fly beside the bag";

    clock().advance(CoinAnimationView::kTotalDuration);
    loop().runUntilIdle();
    EXPECT_EQ(award->superview(), nullptr) << "the award goes by itself";
    EXPECT_EQ(topmostAt(middle), tip) << "and leaves the tip to be tapped away";
}

TEST_F(RewardReactionTest, ThePictureOpensThePromotedPageAndCloseFadesOut) {
    service.reply("GET", "/c.html", R"({"errCode":200})");
    signIn(1);
    auto model = std::make_shared<ShareModel>();
    // The link points at the test service, so the opened page asks no outside host.
    model->setLinkUrl(service.baseUrl() + "/promo");
    for (const bool openPage : {true, false}) {
        const auto window = app().keyWindow();
        const auto view =
            sys::View::make<QYLaunchUrlView>(window->bounds(), "http://h.example/pop.png", model);
        window->addSubview(view);
        // With no delay and the current session the drop starts without a wait, and advancing by
        // its duration alone lands the card.
        view->showLaunchViewWithDelay(0, Session::current());
        clock().advance(QYLaunchUrlView::kDropDuration);
        EXPECT_EQ(view->animationView()->frame().size, (sys::Size{234, 276}));
        if (openPage) {
            sys::EventDispatch::sharedInstance().tap(view->pictureView());
            EXPECT_EQ(view->superview(), nullptr) << "removed at once";
            clock().advance(1);
            const auto page =
                std::dynamic_pointer_cast<QYWebShareVC>(navigator()->topViewController());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->model(), model);
            // The click report is a real request to the test service, so it is awaited on the loop
            // and not by advancing the clock.
            ASSERT_TRUE(
                loop().runUntil([&] { return !service.requests("GET", "/c.html").empty(); }));
            EXPECT_EQ(service.requests("GET", "/c.html")[0].queryValue("tag"), "home_url_click");
            // The page is popped so that the round for the close button starts from the home
            // again.
            navigator()->popViewControllerAnimated(false);
        } else {
            view->close();
            // At 0.29 seconds the view is still fading and attached; at 0.31 it is gone.
            clock().advance(QYLaunchUrlView::kCloseDuration - 0.01);
            EXPECT_NE(view->superview(), nullptr);
            clock().advance(0.02);
            EXPECT_EQ(view->superview(), nullptr);
        }
    }
}

}  // namespace
