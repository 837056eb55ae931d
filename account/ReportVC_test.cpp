/*
 * Drives the report form as a user would, against the test service, and checks the alerts, the
 * requests sent and the navigation stack. Each test starts with the form on top of the stack, a
 * user to report and a success reply prepared. Most steps go through confirm(), which types a
 * text, presses the button, waits for the loading to end and returns the alert's text. The
 * late-reply test presses the button itself, because it has to act while the reply is held.
 */
#include "account/ReportVC.h"

#include <gtest/gtest.h>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "summon/SummonTest.h"
#include "ui/LoadingView.h"

namespace {

class ReportVCTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        // The reply a test gets unless it prepares another for the same path, as the failure case
        // does.
        service.reply("POST", ReportVC::kPath, R"({"errCode":200,"errMsg":"","data":{}})");
        report = sys::ViewController::make<ReportVC>();
        report->setBeReportUserID("2001");
        navigator->pushViewController(report, false);
    }

    // Confirms `text`; the alert it brings, "" for none. A sent report is waited for.
    std::string confirm(const std::string& text) {
        report->textView()->setText(text);
        const auto before = sentReports();
        // The button is found by its title, so a changed title in the form breaks this helper
        // first.
        const auto button =
            std::dynamic_pointer_cast<sys::Button>(report->view()->findByText("提交"));
        EXPECT_TRUE(button);
        // An ASSERT cannot be used in a function that returns a value, so a missing button is
        // recorded above and skipped here.
        if (button) button->sendActions(sys::ControlEvent::TouchUpInside);
        // A refused text returns before the loading view is shown, so there is nothing to wait
        // for; only a sent report leaves it visible here.
        if (!report->loadingView()->isHidden()) {
            EXPECT_TRUE(loop().runUntil([&] { return report->loadingView()->isHidden(); }));
        }
        EXPECT_LE(sentReports(), before + 1) << "one confirmation sends one report at most";
        const auto alerts = sys::AlertView::visibleAlerts();
        if (alerts.empty()) return "";
        // Title and message are joined, so the text is found in whichever of them carries it.
        // Pressing the button closes the alert, which keeps the next call from reading it again.
        const std::string shown = alerts.back()->title() + alerts.back()->message();
        alerts.back()->pressButtonAtIndex(0);
        return shown;
    }
    std::size_t sentReports() const { return service.requests("POST", ReportVC::kPath).size(); }

    std::shared_ptr<ReportVC> report;
};

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(ReportVCTest, TheTextIsCheckedBeforeItIsSent) {
    EXPECT_EQ(report->title(), "举报");
    EXPECT_EQ(report->textView()->text(), ReportVC::kPrompt) << "the form starts with the prompt";
    struct Case {
        std::string text;
        bool sent;
        std::string alert;
    };
    // The cases sit on both sides of the limit of 200 units: 100 emoji make 200 and pass, one more
    // letter makes 201; 198 characters and an emoji make 200, 199 and an emoji make 201. The last
    // case shows that blanks count as text.
    const std::vector<Case> cases{
        {"", false, ReportVC::kPrompt},
        {ReportVC::kPrompt, false, ReportVC::kPrompt},
        {repeated("骗", 200), true, ReportVC::kThanksText},
        {repeated("骗", 201), false, ReportVC::kTooLongText},
        // Characters outside the basic plane count two units each.
        {repeated("😡", 100), true, ReportVC::kThanksText},
        {repeated("😡", 100) + "a", false, ReportVC::kTooLongText},
        // A two-unit character ending exactly on the limit, and one straddling it.
        {repeated("骗", 198) + "😡", true, ReportVC::kThanksText},
        {repeated("骗", 199) + "😡", false, ReportVC::kTooLongText},
        {" \n ", true, ReportVC::kThanksText},
    };
    for (const Case& c : cases) {
        const auto before = sentReports();
        EXPECT_EQ(confirm(c.text), c.alert) << c.text;
        EXPECT_EQ(sentReports(), before + (c.sent ? 1 : 0)) << c.text;
        if (c.sent) {
            const auto sent = service.requests("POST", ReportVC::kPath).back();
            EXPECT_EQ(sent.formValue("info"), c.text) << "sent as typed";
            EXPECT_EQ(sent.formValue("uid"), "2001");
            EXPECT_EQ(sent.formValue("token"), kToken);
            // A success pops the form with an animation. The clock has to pass the transition
            // before the same form is pushed again for the next case; a refused text leaves it on
            // the stack, so no push is needed then.
            clock().advance(sys::ViewController::kTransitionDuration);
            navigator->pushViewController(report, false);
        }
    }
}

TEST_F(ReportVCTest, ASuccessPopsTheScreenAFailureKeepsIt) {
    EXPECT_EQ(confirm("他骗人"), ReportVC::kThanksText);
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_NE(navigator->topViewController(), report);

    // The success above popped the form, so it is pushed again before the failure is tried.
    navigator->pushViewController(report, false);
    service.reply("POST", ReportVC::kPath, R"({"errCode":404,"errMsg":"用户不存在"})");
    EXPECT_EQ(confirm("他骗人"), "用户不存在");
    EXPECT_EQ(navigator->topViewController(), report);
    EXPECT_EQ(report->textView()->text(), "他骗人");

    // An empty id makes the tap return with neither an alert nor a loading view, so confirm()
    // gives "".
    report->setBeReportUserID("");
    const auto before = sentReports();
    EXPECT_EQ(confirm("他骗人"), "") << "without a user nothing happens";
    EXPECT_EQ(sentReports(), before);
}

TEST_F(ReportVCTest, ASuccessAnsweredAfterHeLeftPopsNothingElse) {
    const auto below = sys::ViewController::make<sys::ViewController>();
    // The form lies on `below`, which lies on the first screen. After he leaves the form, a second
    // pop by the late reply would bring up the first screen, and the last check would see it.
    navigator->setViewControllers({navigator->viewControllers().front(), below, report}, false);
    report->textView()->setText("他骗人");
    service.hold("POST", ReportVC::kPath);
    // confirm() would wait for the loading to end, which cannot happen while the reply is held.
    std::dynamic_pointer_cast<sys::Button>(report->view()->findByText("提交"))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    // The request must have reached the service before he leaves, or the reply would not be a late
    // one.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", ReportVC::kPath) == 1; }));
    navigator->popViewControllerAnimated(false);
    // Gives up the test's own hold, so that the screen can be gone when the reply comes; the
    // thanks are expected all the same.
    report.reset();
    service.release("POST", ReportVC::kPath);
    ASSERT_TRUE(loop().runUntil([] { return !sys::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(sys::AlertView::visibleAlerts().back()->title(), ReportVC::kThanksText);
    // An animated pop, if one had been started, would be finished by this time and show in the
    // check below.
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), below) << "the screen he went back to stays";
}

TEST_F(ReportVCTest, ReturnKeepsTheLineBreakAndClosesTheKeyboard) {
    const auto text = report->textView();
    text->setText("第一行");
    // Asserted, because the last check would prove nothing if the box had not held the keyboard
    // first.
    ASSERT_TRUE(text->becomeFirstResponder());
    text->insertText("\n");
    EXPECT_EQ(text->text(), "第一行\n");
    EXPECT_FALSE(text->isFirstResponder());
}

}  // namespace
