/*
 * Runs the strip against a fake service and checks its texts, button titles, label widths,
 * reported codes and reloads. The fixture's strip() sets the reply, builds the view in the window
 * and loads it once, so most checks can follow directly. The session test builds its view by hand
 * instead, because it must hold the answer back while the signed-in user changes.
 */
#include "summon/MensRequireDisplayView.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "chat/ChatNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "summon/SummonTest.h"

namespace {

// Records the codes in the order of the taps. The fixture owns it through a shared pointer, as the
// strip keeps only a weak one.
struct Picks : MensRequireViewDelegate {
    std::vector<std::string> codes;
    void mensRequireViewSelectedItem(const std::string& code) override { codes.push_back(code); }
};

// The argument is pasted in as raw JSON, so it can be an object or, with its own quotes, a string.
std::string lackReply(const std::string& data) {
    return R"({"errCode":200,"errMsg":"","data":)" + data + "}";
}

class MensRequireDisplayViewTest : public SummonTest {
protected:
    std::shared_ptr<MensRequireDisplayView> strip(const std::string& uid,
                                                  const std::string& reply) {
        // The reply must be in place before load() sends the request, and the uid must be set by
        // then too, or nothing would be asked. The frame at y -30 puts the strip just above the
        // window's top edge.
        service.reply("GET", "/api/tools/lack_info", reply);
        auto view = sys::View::make<MensRequireDisplayView>(sys::Rect{0, -30, 320, 30});
        view->setUid(uid);
        view->setDelegate(picks);
        window()->addSubview(view);
        load(*view);
        return view;
    }
    void load(MensRequireDisplayView& view) {
        // Counted first so that requests of earlier strips in the same test do not pass for this
        // one.
        const auto before = service.requests("GET", "/api/tools/lack_info").size();
        view.refreshView();
        EXPECT_TRUE(loop().runUntil(
            [&] { return service.requests("GET", "/api/tools/lack_info").size() > before; }));
        // A new strip's label is empty, so any text here means that a reply, good or failed, has
        // been shown.
        loop().runUntil([&] { return !view.requireLabel()->text().empty(); });
        loop().runUntilIdle();
    }
    // The title of a shown button, "" for a hidden one.
    static std::string button(const sys::Button& b) { return b.isHidden() ? "" : b.title(); }

    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

// Goes through viewer and data together. A label is 320 / 2 - 50 = 110 wide beside a visible
// button and 320 / 2 - 10 = 150 wide once the button is hidden, which happens only for the goddess
// on a filled side.
TEST_F(MensRequireDisplayViewTest, OwnAndOtherDataFilledAndEmpty) {
    struct Case {
        std::string viewer;  // "man": the man himself; "goddess": someone else
        std::string data;
        std::string require, requireButton, size, sizeButton;
        double requireWidth, sizeWidth;
    };
    const std::string full = R"({"name":"牛仔裤","height":"180","weight":"70"})";
    // The weight is a number here, not a string, and is expected to read as unfilled rather than
    // as "5kg".
    const std::string empty = R"({"name":"","weight":5})";
    const std::vector<Case> cases{
        {"man", full, "需求：牛仔裤", "修改", "体型：180cm 70kg", "修改", 110, 110},
        {"man", empty, "需求：未填", "填写", "体型：未填", "填写", 110, 110},
        {"goddess", full, "需求：牛仔裤", "", "体型：180cm 70kg", "", 150, 150},
        {"goddess", empty, "需求：未填", "询问", "体型：未填", "询问", 110, 110},
        {"goddess", R"({"weight":"70"})", "需求：未填", "询问", "体型： 70kg", "", 110, 150},
        {"man", R"({"height":"180"})", "需求：未填", "填写", "体型：180cm", "修改", 110, 110},
        {"man", R"("no object")", "需求：未填", "填写", "体型：未填", "填写", 110, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer + " " + c.data);
        if (c.viewer == "goddess") {
            signInGoddess();
        } else {
            signInMan();
        }
        // The uid is the man's in each case; only the viewer changes, and that alone makes the
        // data own or another's.
        const auto view = strip(kManID, lackReply(c.data));
        EXPECT_EQ(service.lastRequest().queryValue("uid"), kManID);
        EXPECT_EQ(view->requireLabel()->text(), c.require);
        EXPECT_EQ(button(*view->requireButton()), c.requireButton);
        EXPECT_EQ(view->sizeLabel()->text(), c.size);
        EXPECT_EQ(button(*view->sizeButton()), c.sizeButton);
        EXPECT_EQ(view->requireLabel()->frame().width(), c.requireWidth);
        EXPECT_EQ(view->sizeLabel()->frame().width(), c.sizeWidth);
        view->removeFromSuperview();
    }
}

// The strip shows what was read for the session that asked: answered after he signed out, or
// after another person signed in, it stays as it was.
TEST_F(MensRequireDisplayViewTest, AnAnswerAfterItsSessionEndedShowsNothing) {
    // Each case changes the session, or leaves it, through meanwhile() while the answer is held;
    // stands tells whether the answer should still be shown.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn(kGoddessID, "苏小暖", 0); })) {
        SCOPED_TRACE(c.name);
        // The case before may have left someone else signed in, so each round starts with a new
        // login of the man.
        UserCenter::sharedInstance().logout();
        signInMan();
        service.reply("GET", "/api/tools/lack_info", lackReply(R"({"name":"牛仔裤"})"));
        service.hold("GET", "/api/tools/lack_info");
        auto view = sys::View::make<MensRequireDisplayView>(sys::Rect{0, -30, 320, 30});
        view->setUid(kManID);
        window()->addSubview(view);
        view->refreshView();
        // The request must have reached the service before the session changes; otherwise it would
        // not belong to the session under test.
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", "/api/tools/lack_info") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/tools/lack_info");
        settle();
        // Comparing the match with c.stands checks both directions: the name appears when it
        // should and stays away when it should not.
        EXPECT_EQ(view->requireLabel()->text() == "需求：牛仔裤", c.stands);
        view->removeFromSuperview();
    }
}

TEST_F(MensRequireDisplayViewTest, AFailedRequestShowsUnfilledAndNoUidAsksNothing) {
    const auto view = strip(kManID, R"({"errCode":500,"errMsg":"服务器忙"})");
    EXPECT_EQ(view->requireLabel()->text(), "需求：未填");
    // The man looks at his own data, so the failure still offers him the button to fill it in.
    EXPECT_EQ(button(*view->sizeButton()), "填写");
    EXPECT_FALSE(shows("服务器忙")) << "no message";

    const auto count = service.requests("GET", "/api/tools/lack_info").size();
    view->setUid("");
    view->refreshView();
    // Gives a request sent by mistake the time to arrive before the count is compared.
    loop().runUntilIdle();
    EXPECT_EQ(service.requests("GET", "/api/tools/lack_info").size(), count);
}

TEST_F(MensRequireDisplayViewTest, ButtonsReportTheirToolAndAnswersReload) {
    const auto view = strip(kManID, lackReply("{}"));
    view->requireButton()->sendActions(sys::ControlEvent::TouchUpInside);
    view->sizeButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // Clothing is tapped first and reports "2"; size follows with "1".
    EXPECT_EQ(picks->codes, (std::vector<std::string>{"2", "1"}));

    service.reply("GET", "/api/tools/lack_info", lackReply(R"({"name":"衬衫"})"));
    for (const char* name : {NOTI_TOOLS_WRITE_FINISH, NOTI_TOOS_RECEIVE_SUCCESS}) {
        const auto before = service.requests("GET", "/api/tools/lack_info").size();
        sys::NotificationCenter::defaultCenter().post(name);
        EXPECT_TRUE(loop().runUntil([&] {
            // The text alone would prove nothing in the second round, where it is already there;
            // the count must also rise by exactly one for each notification.
            return service.requests("GET", "/api/tools/lack_info").size() == before + 1 &&
                   view->requireLabel()->text() == "需求：衬衫";
        })) << name;
    }
}

TEST_F(MensRequireDisplayViewTest, ItSlidesDownAndATouchOnItsBackgroundSlidesItAway) {
    const auto view = strip(kManID, lackReply("{}"));
    view->setDireciton(QYAnimationView::kDown);
    // Shown without animation, so the frame can be read at once: it moves from -30 down by its
    // height of 30 to 0.
    view->viewShow(true, false);
    EXPECT_EQ(view->frame().y(), 0);
    view->touchesEnded({});
    // The way out is animated, so the clock has to pass the whole duration before the strip is
    // back at -30.
    clock().advance(QYAnimationView::kDefaultDuration);
    EXPECT_EQ(view->frame().y(), -30);
    EXPECT_FALSE(view->show());
}

}  // namespace
