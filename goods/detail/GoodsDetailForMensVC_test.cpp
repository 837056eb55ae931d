/*
 * Drives two men's goods detail screens, one reached from a scene and one from a goddess's goods,
 * against a scripted service, a test clock and a run loop. A test sets the service's replies
 * first, pushes a screen, waits until the list has arrived, then acts through the screen's public
 * methods and checks the requests sent as well as what is shown. Replies are scripted before the
 * step that asks for them; a held reply leaves room to end the session or drop the screen before
 * it is released. Network answers need the run loop, while slides, delays and transitions need the
 * clock, so many steps move both.
 */
#include "goods/detail/GoodsDetailForMensVC.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/SessionCases.h"
#include "account/UserInfo.h"
#include "chat/MessageModel.h"
#include "chat/SmsListVC.h"
#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"
#include "goods/detail/GoodsSelectView.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/TaokeManager.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressHUD.h"
#include "summon/GoddessAdviceListVC.h"
#include "summon/SummonTest.h"
#include "ui/LoadingView.h"
#include "ui/QYIntroView.h"
#include "ui/TNActionSheet.h"
#include "ui/TNListModel.h"

namespace {

constexpr const char* kCollect = "/api/goods/goods_collection";
constexpr const char* kUncollect = "/api/goods/goods_del_collection";
// The two envelopes differ in errCode: 200 is taken as done and 400 as refused. The errMsg of the
// refusal, "不行", is the text that later tests look for on the screen.
constexpr const char* kAnswered = R"({"errCode":200,"errMsg":"","data":{}})";
constexpr const char* kSaidNo = R"({"errCode":400,"errMsg":"不行","data":{}})";

// One goods of a scripted list. It is filled by position, so the order of the fields matters to
// the tests: {"g1", true} is a liked goods of goddess 2001 that has an open id and no link.
struct Entry {
    std::string gid;
    bool liked = false;
    std::string goddess = "2001";
    // Without one, the goods' advertising link is all the buy action has.
    bool openID = true;
    std::string adLink = {};
};

// Builds the reply of the list request. The comma is written before an entry only when the list
// already holds something, so none leads or trails. Entry {"g1", true} gives uid "2001", fav "1",
// open_iid "AAFg1" and an empty ad_link. Values go in unescaped, so an entry must not contain
// quotes or backslashes.
std::string listReply(const std::vector<Entry>& entries) {
    std::string list;
    for (const Entry& e : entries) {
        list += std::string(list.empty() ? "" : ",") + R"({"gid":")" + e.gid + R"(","uid":")" +
                e.goddess + R"(","img":"","price":"10","fav":")" + (e.liked ? "1" : "0") +
                R"(","open_iid":")" + (e.openID ? "AAF" + e.gid : "") + R"(","ad_link":")" +
                e.adLink + R"("})";
    }
    return R"({"errCode":200,"errMsg":"","data":{"list":[)" + list + "]}}";
}

class GoodsDetailForMensVCTest : public SummonTest {
protected:
    // Pushes the screen and waits for its list. `entries` must equal the length of the scripted
    // list, otherwise the wait fails. EXPECT is used because an ASSERT can't leave a function that
    // returns a value; the screen is returned even after a failure.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen, std::size_t entries) {
        navigator->pushViewController(screen, false);
        EXPECT_TRUE(loop().runUntil([&] { return screen->displayArray().size() == entries; }));
        loop().runUntilIdle();
        return screen;
    }
    // The list reply has to be in place before the push, since loading the view sends the request.
    // The sid "5" set here comes back later as the "detailid" of a like.
    std::shared_ptr<GoodsDetailOfSceneVC> sceneDetail(const std::vector<Entry>& entries) {
        service.reply("GET", "/api/goods/scene_list", listReply(entries));
        auto screen = sys::ViewController::make<GoodsDetailOfSceneVC>();
        screen->setSid("5");
        screen->setShowAllScene(true);
        return open(screen, entries.size());
    }
    // Taps the like button and waits for the service's answer to be taken.
    void like(GoodsDetailForMensVC& screen, const char* path) {
        // The same path may have been asked earlier in a test, so only a count above this one
        // proves that the tap sent a request. `path` must fit the state of the shown goods:
        // collect for an unliked one, uncollect for a liked one.
        const auto before = service.requests("GET", path).size();
        screen.onClickFav();
        ASSERT_TRUE(loop().runUntil([&] { return service.requests("GET", path).size() > before; }));
        // An arrived request is not yet an answered one; the loading view being absent or hidden
        // marks the answer as taken.
        ASSERT_TRUE(loop().runUntil(
            [&] { return !screen.loadingView() || screen.loadingView()->isHidden(); }));
        loop().runUntilIdle();
    }
    // The name of the button's image tells the state shown: "btn_fav_pink" for liked,
    // "btn_unfav_pink" for not liked. A button without an image gives an empty string, which
    // matches neither.
    static std::string favImage(const GoodsDetailForMensVC& screen) {
        const auto image = screen.favButton()->image();
        return image ? image->name() : std::string();
    }
    // Looks only at the direct subviews of the window and returns null when no sheet is up, so it
    // serves both for finding the sheet and for checking that there is none.
    std::shared_ptr<TNActionSheet> sheet() const {
        for (const auto& view : window()->subviews()) {
            if (auto found = std::dynamic_pointer_cast<TNActionSheet>(view)) return found;
        }
        return nullptr;
    }
    // The goods detail of the goddess 2001's goods "g1".
    static std::shared_ptr<GoodsDetailOfGoodsVC> goddessGoodsDetail() {
        // Goddess and goods id are set before the screen is pushed, so they are there when it
        // loads. The caller still has to script the list and open the screen.
        auto detail = sys::ViewController::make<GoodsDetailOfGoodsVC>();
        auto goddess = std::make_shared<UserInfo>();
        goddess->setUserID(std::string("2001"));
        detail->setGoddess(goddess);
        detail->setGid("g1");
        return detail;
    }
    // He asks the goods' author for advice; her answer is held by the service, the sheet gone.
    void askTheAuthorWhileTheAnswerIsHeld(GoodsDetailOfGoodsVC& detail) {
        // The hold comes before the tap so that the answer cannot slip in early. The basket needs
        // a liked goods by now, otherwise no sheet opens. An ASSERT here leaves only this helper,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        service.hold("GET", GoodsDetailForMensVC::kAdvicePath);
        detail.onClickGoddessAdvice();
        ASSERT_TRUE(sheet());
        press(*sheet(), "求助作者");
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoodsDetailForMensVC::kAdvicePath) == 1; }));
        clock().advance(1);  // the sheet goes
    }
    // Fires the button's action directly, without a touch. A title that no button carries presses
    // nothing, and the test then fails at its next wait or check.
    static void press(TNActionSheet& sheet, const std::string& title) {
        for (const auto& button : sheet.buttons()) {
            if (button->title() == title) button->sendActions(sys::ControlEvent::TouchUpInside);
        }
    }
};

// Follows one list of three through its indexes: 0 at the start, 1 after the push, 2 after the
// like of g2, still 2 after the refused like of g3 and the push at the end, then 1 after going
// back. The basket counts 1, 2, 2 and finally 1.
TEST_F(GoodsDetailForMensVCTest, SwipesLikesAndTheBasketFollowTheService) {
    service.reply("GET", kCollect, kAnswered);
    const auto screen = sceneDetail({{"g1", true}, {"g2"}, {"g3"}});
    // The title counts from one, so index 0 reads "NO.1".
    EXPECT_EQ(screen->title(), "NO.1");
    EXPECT_EQ(screen->favCountLabel()->text(), "1") << "a liked entry arrives in the basket";
    EXPECT_EQ(favImage(*screen), "btn_fav_pink");
    bool intro = false;
    for (const auto& view : navigator->view()->subviews())
        intro |= !!std::dynamic_pointer_cast<QYIntroView>(view);
    EXPECT_TRUE(intro) << "three entries, the first time";

    // The index and title change at once; only the touch lock lasts as long as the slide, 0.6
    // seconds on the test clock.
    screen->pushToNextItemAnimation(true);
    EXPECT_EQ(screen->title(), "NO.2");
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "while the picture slides";
    clock().advance(GoodsDetailForMensVC::kSlideSeconds);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());

    like(*screen, kCollect);
    const auto sent = service.requests("GET", kCollect).back();
    EXPECT_EQ(sent.queryValue("gid"), "g2");
    EXPECT_EQ(sent.queryValue("uid"), "2001");
    EXPECT_EQ(sent.queryValue("type"), "1");
    EXPECT_EQ(sent.queryValue("detailid"), "5");
    EXPECT_TRUE(screen->displayArray()[1]->isFav());
    EXPECT_EQ(screen->currentIndex(), 2) << "a like moves on at once";
    EXPECT_EQ(screen->favCountLabel()->text(), "2");
    clock().advance(GoodsDetailForMensVC::kFlightSeconds);

    // Replaces the earlier reply for the same path, so the like of g3, the last entry, is refused.
    // The basket keeps g1 and g2, and the screen stays where it is.
    service.reply("GET", kCollect, kSaidNo);
    like(*screen, kCollect);
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoodsDetailForMensVC::kRequestFailed));
    EXPECT_FALSE(screen->displayArray()[2]->isFav()) << "never shown as liked";
    EXPECT_EQ(favImage(*screen), "btn_unfav_pink");
    EXPECT_EQ(screen->favCountLabel()->text(), "2");
    EXPECT_EQ(screen->currentIndex(), 2);
    clock().advance(2);

    // Index 2 is the last of three entries, so this push only shows the message; the check before
    // the step back finishes confirms that the index has not moved.
    screen->pushToNextItemAnimation(true);
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoodsDetailForMensVC::kLastOne));
    screen->backToPrevItem();
    // Checks both sides of the 0.5 second delay: at 0.49 seconds the index is still 2, at 0.51 it
    // is 1.
    clock().advance(GoodsDetailForMensVC::kBackDelay - 0.01);
    EXPECT_EQ(screen->currentIndex(), 2);
    clock().advance(0.02);
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_EQ(favImage(*screen), "btn_fav_pink");

    // The shown goods is g2, liked above, so the same button now sends an unlike. Of g1 and g2
    // only g1 stays in the basket.
    service.reply("GET", kUncollect, kAnswered);
    like(*screen, kUncollect);
    EXPECT_EQ(screen->favCountLabel()->text(), "1") << "the unlike takes it out of the basket";
    EXPECT_EQ(screen->currentIndex(), 1) << "an unlike stays";
}

// Runs three choices of the advice sheet on one detail screen, going back to it after each, so the
// same basket serves all three.
TEST_F(GoodsDetailForMensVCTest, TheAdviceSheetAsksTheAuthorAnExpertOrOneOfHisGoddesses) {
    struct Case {
        std::string choice;
        std::string reply;
        // An empty string and no value mean different things: the expert is asked with an empty
        // uid, while the choice of his own goddesses sends no advice request at all.
        std::optional<std::string> uidSent;  // none: no request
        std::string press;                   // the alert's button, if one shows
        std::string screen;                  // what shows on top afterwards
    };
    // The user_status decides what follows the answer: "1" opens the chat with the goddess named
    // in the reply, "0" brings an alert whose button leads to the profile screen.
    const std::string permitted =
        R"({"errCode":200,"data":{"user_status":"1","msg":"","uid":"2001","nickname":"苏小暖"}})";
    const std::string refused = R"({"errCode":200,"data":{"user_status":"0","msg":""}})";
    const std::vector<Case> cases{
        {"求助作者", permitted, "2001", "", "SmsListVC"},
        {"求助搭配专家", refused, "", "前往", "NormalUserProfileVC"},
        {"求助我的女神", "", std::nullopt, "", "GoddessAdviceListVC"},
    };
    service.reply("GET", "/api/user/my_friends", R"({"errCode":200,"data":{"list":[]}})");
    service.reply("GET", "/api/tools/lack_info", kAnswered);
    auto detail = goddessGoodsDetail();
    // Two of the three goods are liked, which gives the "g1,g2" and the count of 2 in the chat
    // message below; g3 shows that unliked goods are left out.
    service.reply("GET", "/api/goods/scene_list", listReply({{"g1", true}, {"g2", true}, {"g3"}}));
    open(detail, 3);
    // The first-time tip over three goods goes with a tap.
    sys::EventDispatch::sharedInstance().tap(navigator->view()->findFirst<QYIntroView>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        service.reply("GET", GoodsDetailForMensVC::kAdvicePath, c.reply);
        // Earlier turns of the loop may have used this path already, so the wait below compares
        // with this count instead of looking for a first request.
        const auto asked = service.requests("GET", GoodsDetailForMensVC::kAdvicePath).size();
        detail->onClickGoddessAdvice();
        ASSERT_TRUE(sheet());
        press(*sheet(), c.choice);
        if (c.uidSent) {
            ASSERT_TRUE(loop().runUntil([&] {
                return service.requests("GET", GoodsDetailForMensVC::kAdvicePath).size() > asked;
            }));
            const auto sent = service.requests("GET", GoodsDetailForMensVC::kAdvicePath).back();
            EXPECT_EQ(sent.queryValue("uid"), *c.uidSent);
            EXPECT_EQ(sent.queryValue("gids"), "g1,g2");
            // The HUD goes (at once transparent) once the answer is in.
            ASSERT_TRUE(loop().runUntil([&] {
                const auto hud = sys::ProgressHUD::HUDForView(window());
                return !hud || hud->alpha() == 0;
            }));
        }
        if (!c.press.empty()) {
            ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
            sys::AlertView::visibleAlerts().back()->pressButtonWithTitle(c.press);
        }
        // Lets the push transition end before the top screen is read.
        clock().advance(sys::ViewController::kTransitionDuration);
        ASSERT_EQ(navigator->topViewController()->className(), c.screen);
        if (const auto chat =
                std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController())) {
            EXPECT_EQ(chat->userInfo()->userID(), "2001");
            // The chat sends the opening message only after this delay, so the clock has to move
            // before the loop can find it.
            clock().advance(GoodsDetailForMensVC::kMessageDelay);
            ASSERT_TRUE(
                loop().runUntil([&] { return chat->model()->modelItemArray().size() == 1; }));
            EXPECT_EQ(
                std::static_pointer_cast<MessageModel>(chat->model()->modelItemArray()[0])->content,
                "我喜欢这2件,帮我选一下吧");
        }
        if (const auto list =
                std::dynamic_pointer_cast<GoddessAdviceListVC>(navigator->topViewController())) {
            EXPECT_EQ(list->gids(), "g1,g2");
        }
        // Puts the detail back on top for the next choice, since its sheet is opened from there.
        navigator->popToViewController(detail, false);
        clock().advance(2);
    }
    // Three choices, two requests: the author's and the expert's.
    EXPECT_EQ(service.requests("GET", GoodsDetailForMensVC::kAdvicePath).size(), 2u);
}

// The author's answer opens his chat also once the detail is gone, and nobody's once his
// session has ended.
TEST_F(GoodsDetailForMensVCTest, AnAdviceAnswerOpensAChatOnlyForTheSessionThatAsked) {
    // `leaveDetail` drops the screen while the answer is held, `meanwhile` then changes the
    // session or does nothing, and `chat` says whether the released answer may open one. The third
    // case keeps the screen but ends the session, which shows that the session decides and not the
    // screen.
    struct Case {
        const char* name;
        bool leaveDetail;
        std::function<void()> meanwhile;
        bool chat;
    };
    const Case cases[] = {
        {"on the detail", false, [] {}, true},
        {"detail gone", true, [] {}, true},
        {"logout before the reply", false, [] { UserCenter::sharedInstance().logout(); }, false},
        {"another man signed in before the reply", true,
         [] {
             UserCenter::sharedInstance().logout();
             signIn("1002", "周原", 1);
         },
         false},
    };
    service.reply("GET", "/api/user/my_friends", R"({"errCode":200,"data":{"list":[]}})");
    service.reply("GET", "/api/tools/lack_info", kAnswered);
    service.reply("GET", "/api/goods/scene_list", listReply({{"g1", true}}));
    service.reply(
        "GET", GoodsDetailForMensVC::kAdvicePath,
        R"({"errCode":200,"data":{"user_status":"1","msg":"","uid":"2001","nickname":"苏小暖"}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in anew on each turn, because the last two cases end the session they began with.
        signInMan();
        auto detail = goddessGoodsDetail();
        open(detail, 1);
        ASSERT_NO_FATAL_FAILURE(askTheAuthorWhileTheAnswerIsHeld(*detail));
        if (c.leaveDetail) {
            // The weak pointer watches the screen without keeping it alive. Both the navigator's
            // and the test's own reference must go before it can expire, and it must do so while
            // the request is still waiting.
            const std::weak_ptr<GoodsDetailOfGoodsVC> gone = detail;
            navigator->popToRootViewControllerAnimated(false);
            detail.reset();
            loop().runUntilIdle();
            EXPECT_TRUE(gone.expired()) << "nothing holds the screen";
        }
        // The session has to change before the release; the other way round, the answer would
        // still reach the man who asked.
        c.meanwhile();
        service.release("GET", GoodsDetailForMensVC::kAdvicePath);
        settle();
        clock().advance(sys::ViewController::kTransitionDuration);
        const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
        EXPECT_EQ(!!chat, c.chat);
        if (chat) {
            clock().advance(GoodsDetailForMensVC::kMessageDelay);
            EXPECT_TRUE(
                loop().runUntil([&] { return chat->model()->modelItemArray().size() == 1; }));
        }
        navigator->popToRootViewControllerAnimated(false);
        clock().advance(2);
        loop().runUntilIdle();
    }
}

// An advice answered after the session that asked ended is nobody's: its refusal is shown to
// nobody and its answer leaves the next person's HUD alone.
TEST_F(GoodsDetailForMensVCTest, ALateAdviceAnswerLeavesTheNextSessionAlone) {
    service.reply("GET", "/api/user/my_friends", R"({"errCode":200,"data":{"list":[]}})");
    service.reply("GET", "/api/tools/lack_info", kAnswered);
    service.reply("GET", "/api/goods/scene_list", listReply({{"g1", true}}));
    // `stands` tells whether the session that asked is still the current one after `meanwhile`.
    // Each session case runs twice, once with a permitted and once with a refused answer.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "周原", 1); })) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refused ? ", refused" : ", answered"));
            signInMan();
            service.reply("GET", GoodsDetailForMensVC::kAdvicePath,
                          refused ? kSaidNo
                                  : R"({"errCode":200,"data":{"user_status":"1","msg":"",)"
                                    R"("uid":"2001","nickname":"苏小暖"}})");
            auto detail = goddessGoodsDetail();
            open(detail, 1);
            ASSERT_NO_FATAL_FAILURE(askTheAuthorWhileTheAnswerIsHeld(*detail));
            loop().runUntilIdle();
            c.meanwhile();
            // Clears the HUD of the request itself and puts up a new one, so the later check
            // speaks of this HUD alone: an answer of the standing session removes it, a late one
            // leaves it.
            sys::ProgressHUD::hideAllHUDsForView(window(), false);
            sys::ProgressHUD::showHUDAddedTo(window(), false);  // whoever is on the window now
            service.release("GET", GoodsDetailForMensVC::kAdvicePath);
            settle();
            // Hiding a HUD may be animated, so the check waits for the animation's length.
            clock().advance(sys::ProgressHUD::kAnimationDuration);
            loop().runUntilIdle();
            EXPECT_EQ(shows("不行"), refused && c.stands);
            EXPECT_EQ(sys::ProgressHUD::allHUDsForView(window()).empty(), c.stands)
                << "the answer hides the HUDs of its own session only";
            // Where the session had ended, the new HUD is still up and has to be removed before
            // the next turn.
            sys::ProgressHUD::hideAllHUDsForView(window(), false);
            navigator->popToRootViewControllerAnimated(false);
            // Three seconds in all: one for the message that a newly opened chat sends late, and
            // two more before the next turn starts.
            clock().advance(GoodsDetailForMensVC::kMessageDelay + 2);
            loop().runUntilIdle();
        }
    }
}

// The two liked goods belong to different goddesses, so a panel that followed the shown entry
// would change from "2001" to "2002" after the push.
TEST_F(GoodsDetailForMensVCTest, ThePanelNamesTheFirstShownGoddessAndARefusedTickGoesBack) {
    const auto screen = sceneDetail({{"g1", true, "2001"}, {"g2", true, "2002"}});
    screen->onClickFavCount();
    const auto panel = screen->favGoodsView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->goddessUid(), "2001");
    // Each button gets half of a 320 wide window less 30 for the gaps: 145.
    EXPECT_EQ(panel->friendAdvice()->frame().width(), (320 - 30) / 2.0) << "both buttons";
    screen->hideFavGoodsView();
    screen->pushToNextItemAnimation(false);
    screen->onClickFavCount();
    EXPECT_EQ(panel->goddessUid(), "2001") << "the goddess of the entry it was first opened for";

    service.reply("GET", "/api/config/share_convert", R"({"errCode":200,"data":{}})");
    panel->onClickFriendAdvice();
    ASSERT_TRUE(loop().runUntil(
        [&] { return !service.requests("GET", "/api/config/share_convert").empty(); }));
    const auto share = service.requests("GET", "/api/config/share_convert").front();
    EXPECT_EQ(share.queryValue("gids"), "g1,g2");
    EXPECT_EQ(share.queryValue("goddess_uid"), "2001");
    loop().runUntilIdle();

    service.reply("GET", kUncollect, kSaidNo);
    const auto g2 = panel->dataArray().at(1);
    panel->goodsCellSelectedItem(g2);
    // Must be read before the loop runs again: the untick shows at once, and the refusal that
    // arrives later turns it back.
    EXPECT_FALSE(screen->displayArray()[1]->isFav()) << "the like button follows the tick";
    ASSERT_TRUE(loop().runUntil([&] { return shows(GoodsDetailForMensVC::kRequestFailed); }));
    EXPECT_TRUE(g2->isSel()) << "the refused untick goes back";
    EXPECT_TRUE(screen->displayArray()[1]->isFav());
    // g2 never left the basket for good, since the service did not confirm the unlike.
    EXPECT_EQ(screen->cart()->goodsCountOfShoppingCart(), 2u);
}

// A share text refused after the session that asked for it ended shows nobody the refusal.
TEST_F(GoodsDetailForMensVCTest, AShareTextRefusedAfterTheSessionEndedShowsNothing) {
    service.reply("GET", "/api/config/share_convert", kSaidNo);
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "周原", 1); })) {
        SCOPED_TRACE(c.name);
        signInMan();
        const auto screen = sceneDetail({{"g1", true}});
        screen->onClickFavCount();
        ASSERT_TRUE(screen->favGoodsView());
        // Held again on every turn, and before the tap, so that the session can end while the
        // share text is still on its way.
        service.hold("GET", "/api/config/share_convert");
        screen->favGoodsView()->onClickFriendAdvice();
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", "/api/config/share_convert") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/config/share_convert");
        settle();
        EXPECT_EQ(shows("不行"), c.stands);
        // This test does not pop its screens, so the panel is hidden by hand before the next turn
        // opens another one.
        screen->hideFavGoodsView();
        clock().advance(2);
        loop().runUntilIdle();
    }
}

// With nothing liked, each of the two ways to advice answers with its own message, and the panel
// is not even made.
TEST_F(GoodsDetailForMensVCTest, AnEmptyBasketOpensNoPanelAndNoSheet) {
    const auto screen = sceneDetail({{"g1"}});
    screen->onClickFavCount();
    EXPECT_FALSE(screen->favGoodsView());
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoodsDetailForMensVC::kLikeOneFirst));
    screen->onClickGoddessAdvice();
    EXPECT_FALSE(sheet());
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoodsDetailForMensVC::kNothingLiked));
    screen->pushToNextItemAnimation(true);
    loop().runUntilIdle();
    EXPECT_FALSE(shows(GoodsDetailForMensVC::kLastOne)) << "a one-entry list says nothing";
}

// An open id or a link with http or https makes a goods buyable; g4 has no open id and an ftp
// link, so it alone shows grey with the sold-out picture.
TEST_F(GoodsDetailForMensVCTest, TheBuyButtonShowsWhatTheBuyActionCanOpen) {
    const auto screen = sceneDetail({{"g1"},
                                     {"g2", false, "2001", false, "https://shop.example/2"},
                                     {"g3", false, "2001", false, "http://shop.example/3"},
                                     {"g4", false, "2001", false, "ftp://shop.example/4"}});
    // The first-time tip over three goods goes with a tap.
    sys::EventDispatch::sharedInstance().tap(navigator->view()->findFirst<QYIntroView>());
    const sys::Color blue = sys::Color::rgb255(0, 174, 230);
    const sys::Color grey = sys::Color::rgb255(197, 197, 197);
    // The values follow the order of the list, one entry per turn.
    for (const bool buyable : {true, true, true, false}) {
        SCOPED_TRACE(screen->currentIndex());
        EXPECT_EQ(screen->buyButton()->backgroundColor(), buyable ? blue : grey);
        EXPECT_EQ(screen->soldOutIV()->isHidden(), buyable);
        if (!buyable) {
            screen->onClickBuy();
            loop().runUntilIdle();
            const auto alerts = sys::AlertView::visibleAlerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), TaokeManager::kOffShelf) << "the grey button says why";
            alerts[0]->dismissWithClickedButtonIndex(0, false);
        }
        // Moves without animation, so the next turn can check the new entry at once. After g4
        // there is no next entry and the loop ends.
        screen->pushToNextItemAnimation(false);
    }
}

TEST_F(GoodsDetailForMensVCTest, TheLikedGoodsPanelLeavesTheWindowWithItsScreen) {
    // Counts panels among the window's direct subviews, because the panel is placed on the window
    // and not inside the screen's own view.
    const auto panelsOnWindow = [this] {
        std::size_t count = 0;
        for (const auto& view : window()->subviews()) {
            if (std::dynamic_pointer_cast<GoodsSelectView>(view)) ++count;
        }
        return count;
    };
    auto screen = sceneDetail({{"g1", true}});
    screen->onClickFavCount();
    ASSERT_EQ(panelsOnWindow(), 1u);
    screen->hideFavGoodsView();
    navigator->popViewControllerAnimated(false);
    // Popping takes the screen from the navigator; this drops the test's own reference, so the
    // screen can be destroyed before the window is counted again.
    screen.reset();
    clock().advance(1);
    settle();
    EXPECT_EQ(panelsOnWindow(), 0u);
}

}  // namespace
