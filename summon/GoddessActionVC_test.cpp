/*
 * Runs the grab screen against a scripted service and checks what the goddess sees and what is
 * sent. The replies are set before the screen is presented or the switch is tapped, since either
 * starts a request; the event loop then runs until the loading view hides. Animations and the
 * turns of the banner are driven by advancing the clock. For the session cases a reply is held
 * back, the session is changed, and the reply is released, which shows whether a late answer still
 * has an effect.
 */
#include "summon/GoddessActionVC.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "homes/GoddessManagerView.h"
#include "homes/GoddessProfileVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "shell/HttpRequestEngine.h"
#include "summon/GoddessActionCallManager.h"
#include "summon/GoddessActionModel.h"
#include "summon/SummonTest.h"
#include "summon/voice/RecordPlayView.h"
#include "ui/LoadingView.h"
#include "ui/WSRotateView.h"

namespace {

// The text in extra is inserted as it stands before the closing brace, so it must be empty or
// begin with a comma. The nickname is made from the uid: "1001" gives 男生1001.
std::string summonsJson(const std::string& uid, const std::string& extra) {
    return R"({"uid":")" + uid + R"(","nickname":"男生)" + uid + R"(","avatar":"","num":"3")" +
           extra + "}";
}

// The list is passed without its brackets, as objects joined by commas, and counts as ready-made
// pairs. The default leaves usercount empty, which the screen has to turn into 0.
std::string infoReply(const std::string& type, const std::string& list = "",
                      const std::string& counts = R"("count":"35","usercount":"")") {
    return R"({"errCode":200,"errMsg":"","data":{)" + counts + R"(,"type":")" + type +
           R"(","list":[)" + list + "]}}";
}

// Each test starts with the goddess signed in, and the helpers hide the waiting, so that a test
// reads as steps and results.
class GoddessActionVCTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        signInGoddess();
    }

    // Presents the screen over the navigator and waits for its state.
    std::shared_ptr<GoddessActionVC> open(const std::string& info) {
        // The reply must be ready before the presentation, because loading the view already sends
        // the request.
        service.reply("GET", GoddessActionVC::kInfoPath, info);
        auto screen = sys::ViewController::make<GoddessActionVC>();
        screen->setModalPresentationStyle(sys::ModalPresentationStyle::OverCurrentContext);
        navigator->presentViewController(screen, false);
        // Both the success and the error handler end the loading, so this wait also works for
        // tests in which the state cannot be read.
        EXPECT_TRUE(loop().runUntil([&] { return screen->loadingView()->isHidden(); }));
        return screen;
    }

    // Taps the switch and waits for the service's answer.
    void tapSwitch(const std::shared_ptr<GoddessActionVC>& screen, const std::string& reply) {
        service.reply("GET", GoddessActionVC::kSwitchPath, reply);
        // The loading view is hidden before the tap as well as after the answer. The wait
        // therefore also needs the number of requests to grow, or it could end before anything was
        // sent.
        const auto before = service.requests("GET", GoddessActionVC::kSwitchPath).size();
        // An empty list of touches is enough to count as a tap on the switch.
        screen->callManager()->currentCallView()->touchesEnded({});
        EXPECT_TRUE(loop().runUntil([&] {
            return service.requests("GET", GoddessActionVC::kSwitchPath).size() > before &&
                   screen->loadingView()->isHidden();
        }));
        loop().runUntilIdle();
    }

    // An empty string stands for no alert. It cannot be mistaken for a refusal without text, since
    // the screen replaces an empty message with its own.
    std::string alertMessage() const {
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.empty() ? "" : alerts.back()->message();
    }
};

TEST_F(GoddessActionVCTest, TheStateShowsTheSwitchTheNoticeAndTheCounters) {
    struct Case {
        std::string type;
        bool on;
    };
    // The value "auto" is there to show that anything other than "off" turns the switch on, and
    // not just the word "on".
    for (const Case& c : {Case{"off", false}, Case{"on", true}, Case{"auto", true}}) {
        const auto screen = open(infoReply(c.type));
        EXPECT_EQ(screen->callManager()->on(), c.on) << c.type;
        EXPECT_EQ(screen->callManager()->currentCallView()->isRuning(), c.on) << c.type;
        // The notice exists exactly while auto-grab is on, so the pointer itself can be tested.
        EXPECT_EQ(screen->textlabel() != nullptr, c.on) << c.type;
        // The reply's usercount is empty, and the label shows 0 in its place.
        EXPECT_EQ(screen->mineCountLabel()->text(), "我已完成0次抢单");
        const auto all = screen->allCountLabel()->attributedText();
        ASSERT_TRUE(all);
        EXPECT_EQ(all->string(), "男生共召唤女神35次");
        // The prefix takes positions 0 to 6, so the digits of 35 stand at 7 and 8, and position 9
        // is the closing 次, which must not be pink.
        EXPECT_EQ(all->colorAt(7), sys::Color::rgb255(255, 100, 165)) << "the digits in pink";
        EXPECT_EQ(all->colorAt(8), sys::Color::rgb255(255, 100, 165));
        EXPECT_NE(all->colorAt(9), sys::Color::rgb255(255, 100, 165));
        // Closing without animation frees the navigator at once for the next case.
        screen->dismissViewControllerAnimated(false);
    }
    // A missing "type" is on; a missing count leaves the label as laid out.
    const auto screen = open(R"({"errCode":200,"errMsg":"","data":{"usercount":"4"}})");
    EXPECT_TRUE(screen->model()->status());
    EXPECT_EQ(screen->mineCountLabel()->text(), "我已完成4次抢单");
    // No attributed text has been set, which means that refreshView returned before it reached the
    // label.
    EXPECT_FALSE(screen->allCountLabel()->attributedText());
}

TEST_F(GoddessActionVCTest, TheSwitchIsConfirmedRefusedOrUndoneByTheService) {
    // The type sent is the opposite of the start type in each case. The final state equals the one
    // sent after an acceptance, and the one at the start after a refusal or an error.
    struct Case {
        std::string startType;
        std::string reply;
        std::string sentType;
        bool on;
        std::string alert;
        std::string toast;
    };
    const std::string accepted = R"({"errCode":200,"errMsg":"","data":{"status":"1"}})";
    // A refusal is a successful reply whose status is not "1". Its empty message makes the screen
    // fall back on kRefusedText, while the next one brings its own words.
    const std::string refused = R"({"errCode":200,"errMsg":"","data":{"status":"0","msg":""}})";
    const std::string refusedWithText =
        R"({"errCode":200,"errMsg":"","data":{"status":"0","msg":"请先上传头像"}})";
    // An error code takes the other path: the switch is undone and the text appears on the screen,
    // but no alert with the profile button opens.
    const std::string failed = R"({"errCode":500,"errMsg":"服务器忙","data":{}})";
    for (const Case& c : {
             Case{"off", accepted, "on", true, "", ""},
             Case{"on", accepted, "off", false, "", ""},
             Case{"on", refused, "off", true, GoddessActionVC::kRefusedText, ""},
             Case{"off", refusedWithText, "on", false, "请先上传头像", ""},
             Case{"off", failed, "on", false, "", "服务器忙"},
         }) {
        SCOPED_TRACE(c.startType + " " + c.reply);
        const auto screen = open(infoReply(c.startType));
        tapSwitch(screen, c.reply);
        // Requests from earlier cases are still in the list, so the last one belongs to this tap.
        const auto sent = service.requests("GET", GoddessActionVC::kSwitchPath).back();
        EXPECT_EQ(sent.queryValue("type"), c.sentType);
        EXPECT_EQ(sent.queryValue("token"), kToken);
        EXPECT_EQ(screen->model()->status(), c.on);
        // The model, the manager, the drawn switch and the notice are compared one by one, because
        // the undo touches the model alone and the others must still agree with it.
        EXPECT_EQ(screen->callManager()->on(), c.on);
        EXPECT_EQ(screen->callManager()->currentCallView()->isRuning(), c.on);
        EXPECT_EQ(screen->textlabel() != nullptr, c.on);
        EXPECT_EQ(alertMessage(), c.alert);
        if (!c.toast.empty()) {
            EXPECT_TRUE(shows(c.toast));
        }
        // An alert left open would be read by alertMessage in the next case.
        for (const auto& alert : sys::AlertView::visibleAlerts())
            alert->pressButtonWithTitle("忽略");
        screen->dismissViewControllerAnimated(false);
        clock().advance(2);
    }
}

// A confirmed switch turns the switch and the notice only: the counters stay as they were read
// with her state.
TEST_F(GoddessActionVCTest, AConfirmedSwitchLeavesTheCountersAsRead) {
    const auto screen = open(infoReply("off", "", R"("count":"7","usercount":"1")"));
    ASSERT_EQ(screen->mineCountLabel()->text(), "我已完成1次抢单");
    const auto reads = service.requests("GET", GoddessActionVC::kInfoPath).size();
    // From here on the service would answer with 8 and 2. If the screen read its state again, the
    // labels would change and the test would fail.
    service.reply("GET", GoddessActionVC::kInfoPath,
                  infoReply("on", "", R"("count":"8","usercount":"2")"));
    tapSwitch(screen, R"({"errCode":200,"errMsg":"","data":{"status":"1"}})");
    // Waiting until no request is under way gives a second read the time to show itself before the
    // counts are compared.
    ASSERT_TRUE(loop().runUntil(
        [] { return HttpRequestEngine::sharedInstance().manager().operations().empty(); }));
    loop().runUntilIdle();
    EXPECT_TRUE(screen->callManager()->on());
    // The number of reads is the same as before the tap, so the labels below are still those of
    // the first reply.
    EXPECT_EQ(service.requests("GET", GoddessActionVC::kInfoPath).size(), reads);
    EXPECT_EQ(screen->mineCountLabel()->text(), "我已完成1次抢单");
    EXPECT_EQ(screen->allCountLabel()->attributedText()->string(), "男生共召唤女神7次");
}

// Her switch belongs to the session that turned it: confirmed after she signed out, or after
// a man signed in, it turns no grab on.
TEST_F(GoddessActionVCTest, ASwitchAnsweredAfterHerSessionEndedTurnsNothingOn) {
    // Each case brings a change to make while the answer is pending and, in stands, whether the
    // answer should still count afterwards.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        // The case before may have left another person signed in, so each round begins with a
        // fresh session of hers.
        UserCenter::sharedInstance().logout();
        signInGoddess();
        const auto screen = open(infoReply("off"));
        service.reply("GET", GoddessActionVC::kSwitchPath,
                      R"({"errCode":200,"errMsg":"","data":{"status":"1"}})");
        // The reply is an acceptance, but it is held, so that the session can change between the
        // question and the answer.
        service.hold("GET", GoddessActionVC::kSwitchPath);
        screen->callManager()->currentCallView()->touchesEnded({});
        // The request must have reached the service before the session changes; otherwise it could
        // be sent under the new session and prove nothing.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoddessActionVC::kSwitchPath) == 1; }));
        c.meanwhile();
        service.release("GET", GoddessActionVC::kSwitchPath);
        settle();
        // The screen opened with auto-grab off, so it can be on here only through the released
        // acceptance.
        EXPECT_EQ(screen->callManager()->on(), c.stands);
        EXPECT_EQ(screen->callManager()->currentCallView()->isRuning(), c.stands);
        screen->dismissViewControllerAnimated(false);
        clock().advance(2);
    }
}

// Her state is shown only to her session: read after she signed out, or after a man signed
// in, it sets no switch and no counters.
TEST_F(GoddessActionVCTest, AStateAnsweredAfterHerSessionEndedShowsNothing) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signInGoddess();
        service.reply("GET", GoddessActionVC::kInfoPath,
                      infoReply("on", "", R"("count":"7","usercount":"1")"));
        service.hold("GET", GoddessActionVC::kInfoPath);
        // The helper open cannot be used here: it waits for the loading to end, and the held reply
        // prevents that.
        auto screen = sys::ViewController::make<GoddessActionVC>();
        screen->setModalPresentationStyle(sys::ModalPresentationStyle::OverCurrentContext);
        navigator->presentViewController(screen, false);
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoddessActionVC::kInfoPath) == 1; }));
        c.meanwhile();
        service.release("GET", GoddessActionVC::kInfoPath);
        settle();
        // The model is created in the success handler alone, so its presence shows whether the
        // reply was let through.
        EXPECT_EQ(screen->model() != nullptr, c.stands);
        EXPECT_EQ(screen->callManager()->on(), c.stands);
        // When the reply is dropped, the label still has its laid-out text with 0, which differs
        // from the 1 in the reply.
        EXPECT_EQ(screen->mineCountLabel()->text() == "我已完成1次抢单", c.stands);
        screen->dismissViewControllerAnimated(false);
        clock().advance(2);
    }
}

TEST_F(GoddessActionVCTest, WithoutItsStateTheSwitchStaysOff) {
    service.reply("GET", GoddessActionVC::kInfoPath, R"({"errCode":500,"errMsg":"服务器忙"})");
    const auto screen = open(R"({"errCode":500,"errMsg":"服务器忙"})");
    EXPECT_TRUE(shows("服务器忙"));
    EXPECT_FALSE(screen->model());
    // The service accepts, yet the screen stays off: there is no model to flip, so the tap asks
    // for "off" and the refresh after the acceptance finds nothing that is on.
    tapSwitch(screen, R"({"errCode":200,"errMsg":"","data":{"status":"1"}})");
    EXPECT_EQ(service.requests("GET", GoddessActionVC::kSwitchPath).back().queryValue("type"),
              "off");
    EXPECT_FALSE(screen->callManager()->on());
}

TEST_F(GoddessActionVCTest, ARefusalLeadsToHerOwnProfileWithoutTheTabBar) {
    const auto screen = open(infoReply("off"));
    // This refusal has no message at all, unlike the empty one in the cases above.
    tapSwitch(screen, R"({"errCode":200,"errMsg":"","data":{"status":"0"}})");
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("完善资料");
    // The profile is pushed and the screen dismissed with animation, so the result is checked
    // after one full transition.
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), kGoddessID);
    EXPECT_FALSE(navigator->presentedViewController());
    // The bar returns while the screen disappears and is hidden again by the completion of the
    // dismissal, so this holds only once the transition is over.
    EXPECT_TRUE(GoddessManagerView::sharedInstance()->isHidden());
}

TEST_F(GoddessActionVCTest, TheBannerShowsTheCurrentSummonsFromTheStart) {
    // The four summons cover the branches of the details: a written request, a voice clip, neither
    // of them, and a request from someone without a nickname.
    const std::string word = summonsJson("1001", R"(,"word":"牛仔裤")");
    const std::string voice =
        summonsJson("1002", R"(,"voice":"http://127.0.0.1:1/v.amr","timespan":"16")");
    const std::string neither = summonsJson("1003", "");
    const std::string nameless = R"({"uid":"1004","avatar":"","num":"3","word":"衬衫"})";

    // One summons only: its details show although the banner never turns.
    auto screen = open(infoReply("off", word));
    EXPECT_EQ(screen->rotateView()->dataArray().size(), 1u);
    EXPECT_EQ(screen->nicknameLabel()->text(), "男生1001说：");
    EXPECT_EQ(screen->requestLabel()->text(), "我想买：牛仔裤");
    EXPECT_EQ(screen->grabCountLabel()->text(), "已有3位女生参与抢单");
    EXPECT_TRUE(screen->playView()->isHidden());
    screen->dismissViewControllerAnimated(false);

    // The order matters: the clip follows a word, so the label must hide, and the empty summons
    // follows the clip, so the bubble must hide as well.
    screen = open(infoReply("off", word + "," + voice + "," + neither + "," + nameless));
    EXPECT_EQ(screen->requestLabel()->text(), "我想买：牛仔裤");
    // The extra second moves the checks past the moment of the turn. The later steps of one full
    // turn each keep that distance.
    clock().advance(WSRotateView::kTurnSeconds + 1);
    EXPECT_EQ(screen->nicknameLabel()->text(), "男生1002说：");
    EXPECT_TRUE(screen->requestLabel()->isHidden());
    EXPECT_FALSE(screen->playView()->isHidden());
    EXPECT_EQ(screen->playView()->timeLabel()->text(), "16\"");
    // The view is created with a width of 0, so this fails if its frame does not follow the
    // button's.
    EXPECT_EQ(screen->playView()->frame().width(), 98) << "as wide as its bubble, to be tapped";
    clock().advance(WSRotateView::kTurnSeconds);
    EXPECT_EQ(screen->nicknameLabel()->text(), "男生1003说：");
    EXPECT_TRUE(screen->requestLabel()->isHidden()) << "no request of an earlier summons";
    EXPECT_TRUE(screen->playView()->isHidden());
    clock().advance(WSRotateView::kTurnSeconds);
    // The label was hidden for the two summons before; here it has to be filled again.
    EXPECT_EQ(screen->requestLabel()->text(), "我想买：衬衫");
    EXPECT_EQ(screen->nicknameLabel()->text(), "") << "no nickname at all";
}

TEST_F(GoddessActionVCTest, ItClosesOnATouchOutsideThePanelOrASwipeDownAndTheTabBarReturns) {
    const auto bar = GoddessManagerView::sharedInstance();
    const auto screen = open(infoReply("off"));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(screen->view()->backgroundColor(), sys::Color::rgba(0, 0, 0, 0.5));

    sys::Touch inside;
    // The panel takes the lowest 400 points. A touch at y = 400 lies inside it and one at y = 60
    // above it on screens more than 460 and up to 800 points high.
    inside.windowLocation = {160, 400};
    screen->touchesEnded({inside});
    screen->onRightSwipe();
    // Neither the touch on the panel nor the right swipe may close the screen.
    EXPECT_EQ(navigator->presentedViewController(), screen);

    sys::Touch outside;
    outside.windowLocation = {160, 60};
    screen->touchesEnded({outside});
    // The dismissal is animated, so the navigator is asked after the transition time.
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_FALSE(navigator->presentedViewController());
    EXPECT_FALSE(bar->isHidden());

    const auto again = open(infoReply("off"));
    auto swipe = again->view()->gestureRecognizers();
    // The view may carry other recognizers, so the one for the downward direction is looked up.
    for (const auto& recognizer : swipe) {
        const auto down = std::dynamic_pointer_cast<sys::SwipeGestureRecognizer>(recognizer);
        if (down && down->direction() == sys::SwipeDirectionDown) {
            // The screen closes on this state alone; setting it directly stands for a finished
            // swipe.
            down->setState(sys::GestureRecognizerState::Ended);
        }
    }
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_FALSE(navigator->presentedViewController());
}

}  // namespace
