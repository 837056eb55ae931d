/*
 * Drives the card in a test window against canned service replies, with a clock the tests move by
 * hand. The fixture's card() builds a waiting red packet and shows it; the tests then tap it or
 * call onClickOpen, let the loop run, and look at the view tree, the navigator and the requests
 * the service received. They cover the animation and closing unopened, a successful opening, a
 * refused one, and answers that arrive after the session has changed. The last test holds each
 * reply back so that the session can change while the request is waiting.
 */
#include "rewards/OpenAwardView.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "rewards/AwardMoneyVC.h"
#include "rewards/AwardResultModel.h"
#include "rewards/AwardResultVC.h"
#include "shell/AppWindowTest.h"
#include "shell/HttpRequestEngine.h"
#include "ui/LoadingView.h"
#include "ui/QYAvatarView.h"

namespace {

class OpenAwardViewTest : public AppWindowTest {
protected:
    // The base set-up runs first. Both requests succeed by default; a test that needs another
    // answer replaces the reply for that path.
    void SetUp() override {
        AppWindowTest::SetUp();
        service.reply("GET", OpenAwardView::kAcceptPath, R"({"errCode":200,"data":{}})");
        service.reply("GET", OpenAwardView::kOrderPath,
                      R"({"errCode":200,"data":{"uid":"1001","nickname":"林默","price":"5.0",)"
                      R"("point":"50","msg":"晚安","order_id":"RP3","status":"2",)"
                      R"("hint":"红包已领取，积分已存入你的账户"}})");
    }
    // The card comes back with its growing animation just begun, so a test must advance the clock
    // to see it at full size. The model says result 1, while the order reply above carries status
    // 2, which lets a test tell the old state from the new.
    std::shared_ptr<OpenAwardView> card(const std::string& message = "晚安") {
        auto model = std::make_shared<AwardResultModel>();
        model->orderID = "RP3";
        model->alertMessage = "红包等待领取";
        model->payMessage = message;
        model->result = 1;
        model->user = std::make_shared<UserInfo>();
        model->user->setUserID("1001");
        model->user->setNickName("林默");
        model->user->setGender(1);
        auto view = sys::View::make<OpenAwardView>(model);
        view->setFrame(window()->bounds());
        window()->addSubview(view);
        view->viewShow(true, true);
        return view;
    }
    // Reads the scale as the running animation shows it, not the resting transform, which already
    // has its final value. Empty means that no animation is running under that key.
    static std::optional<double> cardScale(const OpenAwardView& open) {
        const auto value =
            sys::Animation::presentationValue(*open.contentView(), OpenAwardView::kScaleKeyPath);
        if (!value) return std::nullopt;
        return value->asDouble();
    }
    // Taps the view's centre; the null target converts the point to window coordinates.
    void tapOn(const sys::View& view) {
        tapAt(view.convertPoint({view.bounds().midX(), view.bounds().midY()}, nullptr));
    }
};

TEST_F(OpenAwardViewTest, TheCardGrowsInShowsTheSenderAndShrinksAwayUnopened) {
    signIn("2001", "苏小暖", 0);
    const auto silent = card("");
    EXPECT_EQ(silent->messageLabel()->text(), "") << "no message, no line";
    // The avatar takes no touches, so this tap closes the card. The check on the superview shows
    // that the tap landed at all: a missed tap would also leave one screen on the navigator.
    tapOn(*silent->senderAvatar());
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_EQ(navigator->viewControllers().size(), 1u) << "the card's avatar opens nothing";
    EXPECT_EQ(silent->superview(), nullptr) << "the touch fell through to the card";

    const auto open = card();
    // Halfway, 0.15 of 0.3 seconds, the scale should be near 0.5; the tolerance of 0.2 leaves room
    // for how the animation is timed.
    clock().advance(OpenAwardView::kScaleDuration / 2);
    loop().runUntilIdle();
    ASSERT_TRUE(cardScale(*open));
    EXPECT_NEAR(*cardScale(*open), 0.5, 0.2) << "it grows from nothing";
    // The total is now 0.45 seconds, past the 0.3 of the animation, so no animated value is left.
    clock().advance(OpenAwardView::kScaleDuration);
    loop().runUntilIdle();
    EXPECT_FALSE(cardScale(*open));
    EXPECT_EQ(open->nicknameLabel()->text(), "林默");
    EXPECT_EQ(open->messageLabel()->text(), "留言：晚安");

    tapAt({10, 10});  // beside the card
    clock().advance(OpenAwardView::kScaleDuration / 2);
    loop().runUntilIdle();
    ASSERT_TRUE(cardScale(*open));
    EXPECT_LT(*cardScale(*open), 1) << "it shrinks";
    // Halfway through the shrinking the view must still be in the window; it is removed only when
    // the animation stops.
    EXPECT_EQ(open->superview(), window());
    clock().advance(OpenAwardView::kScaleDuration);
    loop().runUntilIdle();
    EXPECT_EQ(open->superview(), nullptr);
    EXPECT_TRUE(service.requests("GET", OpenAwardView::kAcceptPath).empty()) << "not opened";
}

TEST_F(OpenAwardViewTest, OpeningShowsTheRedPacketAsTheServiceReportsItAfterwards) {
    const auto open = card();
    // Called directly, twice before the loop runs, so the second call surely comes while the first
    // request is unanswered.
    open->onClickOpen();
    EXPECT_FALSE(open->refreshIndicator()->isHidden()) << "the spinner turns while accepting";
    open->onClickOpen();  // a second tap while the first is under way
    settle();
    clock().advance(1);  // the push's animation
    loop().runUntilIdle();
    EXPECT_EQ(service.requests("GET", OpenAwardView::kAcceptPath).size(), 1u);
    EXPECT_EQ(service.requests("GET", OpenAwardView::kOrderPath).at(0).queryValue("order_id"),
              "RP3");
    const auto detail = std::dynamic_pointer_cast<AwardResultVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    // The card's own model had result 1 and another alertMessage, so these values can only come
    // from the second reply.
    EXPECT_EQ(detail->model()->result, 2);
    EXPECT_EQ(detail->model()->alertMessage, "红包已领取，积分已存入你的账户");
    EXPECT_EQ(open->superview(), nullptr) << "the card went";
}

TEST_F(OpenAwardViewTest, AFailedOpeningKeepsTheCardAndMayBeTriedAgain) {
    service.reply("GET", OpenAwardView::kAcceptPath, R"({"errCode":400,"errMsg":"红包已领取"})");
    const auto open = card();
    open->onClickOpen();
    settle();
    EXPECT_NE(open->superview(), nullptr);
    EXPECT_TRUE(open->refreshIndicator()->isHidden());
    EXPECT_NE(delegate->window()->findByText("红包已领取"), nullptr);
    // The second request goes out only if the failure cleared the opening flag; a flag left set
    // would keep the count at 1.
    open->onClickOpen();
    settle();
    EXPECT_EQ(service.requests("GET", OpenAwardView::kAcceptPath).size(), 2u);
    // The detail is asked for only after a successful accept.
    EXPECT_TRUE(service.requests("GET", OpenAwardView::kOrderPath).empty());
}

// An answer belongs to the session that asked: once it has ended (a logout, another sign-in)
// the answer opens no screen, shows nothing and changes nothing kept in the app.
TEST_F(OpenAwardViewTest, AnswersOfAnEndedSessionShowNothing) {
    std::shared_ptr<OpenAwardView> open;
    std::shared_ptr<AwardMoneyVC> amount;
    // Each try's wish is its own: the screen's default wish outlives the screen.
    std::string wish;
    int tries = 0;
    // One kind of answer: ask starts its request, and acted tells whether the answer had its
    // visible effect. The functions capture the locals by reference, so they see the card, screen
    // and wish of the current try.
    struct Answer {
        const char* name;
        const char* path;
        // Null when the body must carry the current wish and so is built anew for each try.
        const char* reply;
        std::function<void()> ask;
        std::function<bool()> acted;
    };
    const Answer answers[] = {
        {"an opening", OpenAwardView::kAcceptPath, R"({"errCode":200,"data":{}})",
         [&] { open->onClickOpen(); },
         [&] { return navigator->topViewController() != navigator->viewControllers().front(); }},
        {"a refused opening", OpenAwardView::kAcceptPath,
         R"({"errCode":400,"errMsg":"红包已领取"})", [&] { open->onClickOpen(); },
         [&] { return window()->findByText("红包已领取") != nullptr; }},
        {"the payment methods", AwardMoneyVC::kPayTypePath, nullptr,
         [&] {
             amount = sys::ViewController::make<AwardMoneyVC>();
             navigator->pushViewController(amount, false);
         },
         [&] { return amount->contentTV()->text() == wish; }},
    };
    // The sign-in handed over is another user's, for the cases that change the account.
    for (const accounttest::SessionCase& session :
         accounttest::sessionCases([] { signIn("2002", "路人", 0); })) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(session.name) + ", " + answer.name);
            signIn("2001", "苏小暖", 0);
            wish = "新年快乐" + std::to_string(++tries);
            // Set on every try, because the first two rows share a path and need different
            // replies. The payment row is third, so its first body carries the wish ending in 3.
            service.reply("GET", answer.path,
                          answer.reply ? std::string(answer.reply)
                                       : R"({"errCode":200,"data":{"msg":")" + wish + "\"}}");
            open = card();
            // The reply is held before asking, and the loop runs until the request is waiting.
            // Otherwise the session could change before anything was sent, and the try would prove
            // nothing about a late answer.
            service.hold("GET", answer.path);
            answer.ask();
            ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", answer.path) == 1; }));
            session.meanwhile();
            service.release("GET", answer.path);
            settle();
            // The effect must appear exactly when the case says the session still stands, so an
            // answer wrongly dropped fails as well as one wrongly shown.
            EXPECT_EQ(answer.acted(), session.stands);
            // Running animations finish first; then the card, which stays up when its answer was
            // not acted on, and any pushed screen are removed. The next try must start at the
            // root, since the first row's check compares the top screen with it.
            clock().advance(2);
            loop().runUntilIdle();
            open->removeFromSuperview();
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
        }
    }
}

}  // namespace
