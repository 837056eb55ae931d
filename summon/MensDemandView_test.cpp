/*
 * Runs the panel in a test window against scripted service replies, injected audio and a clock the
 * tests advance by hand, and checks what reaches its delegate. The fixture sets the reply before
 * it creates the panel, because creation already asks for the categories and the quota. The tests
 * then act through controls, touches and public methods, and compare the reported requests, the
 * visible alert and the state of the views. Audio device, alerts and application are shared
 * objects that outlive a panel, so looping cases clear up before the next one starts. Queued work
 * shows only after the loop has run, timed work only after the clock has moved.
 */
#include "summon/MensDemandView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <optional>
#include <string>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/foundation/File.h"
#include "platform/media/AudioDevice.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "summon/SummonTest.h"
#include "summon/voice/QYBlackVoiceAnimationView.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYRecordView.h"
#include "summon/voice/RecordManager.h"

namespace {

// What the panel reported.
struct Requests : MensDemandViewDelegate {
    std::vector<std::string> labels;
    std::vector<std::pair<std::size_t, std::string>> recordings;  // bytes, seconds
    // Counts hides of either kind: a confirmed request raises it as much as a touch outside the
    // card.
    int cancels = 0;
    void mensSelectedWithDefaultTitle(const std::string& title) override {
        labels.push_back(title);
    }
    void mensSelectedWithRecord(const sys::Data& data, const std::string& time) override {
        recordings.emplace_back(data.size(), time);
    }
    void mensDemandViewCancleSelected() override { ++cancels; }
};

// Holds the panel and its delegate for one test. The panel keeps the delegate only weakly, so the
// fixture's own pointer is what keeps it alive.
class MensDemandViewTest : public SummonTest {
protected:
    // The panel in the window, shown, with its categories and quota loaded from `reply`.
    void open(const std::string& reply, int status = 200) {
        // Has to come before create(), which sends this request; a reply set later could miss it.
        service.reply("GET", "/api/tools/lack_sortlist", reply, status);
        // Where the summon flow puts it: just below the screen.
        const sys::Rect screen = window()->bounds();
        panel = MensDemandView::create({0, screen.height(), screen.width(), screen.height()});
        window()->addSubview(panel);
        panel->setDelegate(requests);
        // Shown without animation, so a test can act on the panel without first advancing the
        // clock.
        panel->viewShow(true, false);
        settle();
    }
    // Skips the picker and calls its delegate method directly with a freshly built item. The tid
    // "101" is a category id and has nothing to do with the confirm tag 101.
    void pickLabel(const std::string& name) {
        auto item = std::make_shared<GoodsCategory_second>();
        item->setTid("101");
        item->setName(name);
        panel->goodsAllCategoryViewSelectedItem(item);
    }
    void press(std::int64_t tag) {
        // Goes through the control's own action instead of calling onClickConfirm, so the wiring
        // of the button is tested too. The tag must belong to a control inside the panel.
        std::dynamic_pointer_cast<sys::Control>(panel->viewWithTag(tag))
            ->sendActions(sys::ControlEvent::TouchUpInside);
        loop().runUntilIdle();
    }
    // Gives nullopt when no alert is visible, so a single comparison covers both the right text
    // and the absence of an alert. With several alerts the last in the list counts.
    std::optional<std::string> alertText() const {
        const auto alerts = sys::AlertView::visibleAlerts();
        if (alerts.empty()) return std::nullopt;
        return alerts.back()->title();
    }

    std::shared_ptr<MensDemandView> panel;
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
};

TEST_F(MensDemandViewTest, TheQuotaDecidesWhetherAConfirmedLabelIsReported) {
    struct Case {
        const char* what;
        std::string reply;
        int status;
        std::optional<std::string> alert;
    };
    const std::string fixed = MensDemandView::kQuotaUsedMessage;
    // Only a quota of "0" refuses: with call_msg "明天再来" the alert shows that text, with an empty
    // one the fixed message. A missing quota or a failed request (status 500) lets the confirm
    // through, just like "3".
    const Case cases[] = {
        {"used up, the service's text",
         R"({"errCode":200,"data":{"call_nums":"0","call_msg":"明天再来"}})", 200, "明天再来"},
        {"used up, no text", R"({"errCode":200,"data":{"call_nums":"0","call_msg":""}})", 200,
         fixed},
        {"three left", R"({"errCode":200,"data":{"call_nums":"3"}})", 200, std::nullopt},
        {"no quota in the reply", R"({"errCode":200,"data":{}})", 200, std::nullopt},
        {"the request failed", "oops", 500, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh delegate for each case, so its lists and its cancel count start from zero;
        // open() hands it to the new panel.
        requests = std::make_shared<Requests>();
        open(c.reply, c.status);
        pickLabel("T恤");
        press(MensDemandView::kLabelConfirmTag);
        EXPECT_EQ(alertText(), c.alert) << c.what;
        EXPECT_EQ(requests->labels,
                  c.alert ? std::vector<std::string>{} : std::vector<std::string>{"T恤"})
            << c.what;
        // A refused confirm leaves the panel up so that he can read the alert; an accepted one
        // hides it, which adds exactly one cancel.
        EXPECT_EQ(panel->isShown(), c.alert.has_value()) << c.what;
        EXPECT_EQ(requests->cancels, c.alert ? 0 : 1) << "the hide tells the delegate: " << c.what;
        // An alert left standing would be read by the next case: "three left" expects none, but
        // would find the message of "used up, no text".
        for (const auto& alert : sys::AlertView::visibleAlerts()) alert->pressButtonAtIndex(0);
        panel->removeFromSuperview();
    }
}

// His categories and quota are kept only for the session that asked: answered after he signed
// out, or after another man signed in, the panel keeps none of them.
TEST_F(MensDemandViewTest, ListsAnsweredAfterHisSessionEndedAreNotKept) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        // Each case may end signed out or under another account, so the next one starts from a new
        // sign-in.
        UserCenter::sharedInstance().logout();
        signInMan();
        service.reply("GET", "/api/tools/lack_sortlist",
                      R"({"errCode":200,"data":{"list":[{"tid":"1","name":"上衣","sub_list":[]}],)"
                      R"("hotlist":[{"tid":"102","name":"衬衫"}],"call_nums":"2"}})");
        // Holds the reply back, so that the session can change between the request and its answer.
        service.hold("GET", "/api/tools/lack_sortlist");
        const sys::Rect screen = window()->bounds();
        panel = MensDemandView::create({0, screen.height(), screen.width(), screen.height()});
        window()->addSubview(panel);
        panel->viewShow(true, false);
        // The request must be waiting before the session changes. Sent afterwards, it would belong
        // to the later session and the case would prove nothing.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", "/api/tools/lack_sortlist") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/tools/lack_sortlist");
        settle();
        // The reply carries one category and one hot item, so a session that still stands keeps 1
        // and 1, an ended one 0 and 0.
        EXPECT_EQ(panel->clothingArray().size(), c.stands ? 1u : 0u);
        EXPECT_EQ(panel->hotArray().size(), c.stands ? 1u : 0u);
        panel->removeFromSuperview();
    }
}

TEST_F(MensDemandViewTest, APickShowsTheLabelStripWithTheServicesQuotaText) {
    open(
        R"({"errCode":200,"data":{"list":[{"tid":"1","name":"上衣","sub_list":[{"tid":"101","name":"T恤"}]}],)"
        R"("hotlist":[{"tid":"102","name":"衬衫"}],"call_nums":"2","call_nums_msg":"今天还可以召唤2次"}})");
    EXPECT_EQ(panel->clothingArray().size(), 1u);
    EXPECT_EQ(panel->hotArray().size(), 1u);
    // Compares pointers: the picker's selected first-level category is the very object in the
    // panel's list, not an equal copy.
    EXPECT_EQ(panel->categoryView()->selFirst(), panel->clothingArray()[0]);
    const std::string before = panel->callNumberLabel()->text();

    // Has neither tid nor name. Such a pick must change nothing, which is why the quota text was
    // saved beforehand.
    auto unnamed = std::make_shared<GoodsCategory_second>();
    panel->goodsAllCategoryViewSelectedItem(unnamed);
    EXPECT_EQ(panel->bottomView_label()->superview(), nullptr) << "an item without a name";
    EXPECT_EQ(panel->callNumberLabel()->text(), before);

    pickLabel("衬衫");
    EXPECT_EQ(panel->bottomView_label()->superview(), panel->displayView());
    // No time has passed since the pick, so the strip's frame must already hold its resting
    // position.
    EXPECT_EQ(panel->bottomView_label()->frame().x(), 0);
    EXPECT_EQ(panel->bottom_selectTItle()->text(), "衬衫");
    EXPECT_EQ(panel->callNumberLabel()->text(), "今天还可以召唤2次");

    panel->bottomView_label_del();
    // The strip leaves its superview only once the slide out is over. The panel owns the strip, so
    // it can still be asked for its superview afterwards.
    clock().advance(MensDemandView::kStripSlideDuration);
    EXPECT_EQ(panel->bottomView_label()->superview(), nullptr);
}

TEST_F(MensDemandViewTest, AKeptRecordingIsReportedOnlyWhileItsFileCanBeRead) {
    open(R"({"errCode":200,"data":{"call_nums":"1"}})");
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(24000, 800));
    panel->recordManager()->startRecord();
    loop().runUntilIdle();
    clock().advance(3);
    ASSERT_TRUE(panel->recordManager()->stopRecord());
    // The recording was driven through the manager and not the button, so the test itself calls
    // the action that fills and slides in the strip.
    panel->recordStoped();
    EXPECT_EQ(panel->bottom_recordTime()->text(), "3");
    EXPECT_EQ(panel->bottomView_record()->superview(), panel->displayView());

    // The file went away behind the panel's back: nothing is reported, the panel stays.
    const auto file = QYRecordAudio::filePath(*panel->recordManager()->getLocalRecordFilePath());
    // Kept so that the same file can be put back later, and as the expected size of the report.
    const auto bytes = sys::readFile(file);
    ASSERT_TRUE(bytes);
    sys::removeFile(file);
    press(MensDemandView::kRecordConfirmTag);
    EXPECT_TRUE(shows(MensDemandView::kUnreadableRecordingMessage));
    EXPECT_TRUE(requests->recordings.empty());
    EXPECT_TRUE(panel->isShown());

    // The failed confirm must not have dropped the recording: once the file is back, the same
    // panel sends it. The single entry, the file's size with "3", also shows that the first press
    // added none.
    ASSERT_TRUE(sys::writeFileAtomically(file, *bytes));
    press(MensDemandView::kRecordConfirmTag);
    EXPECT_EQ(requests->recordings,
              (std::vector<std::pair<std::size_t, std::string>>{{bytes->size(), "3"}}));
    EXPECT_FALSE(panel->isShown());
}

TEST_F(MensDemandViewTest, HoldingTheButtonShowsTheRecordingOverlayUntilItIsLetGo) {
    open(R"({"errCode":200,"data":{"call_nums":"1"}})");
    const auto button = window()->findByText("按住 说出你想买的衣服");
    ASSERT_NE(button, nullptr);
    // Touches are given in window coordinates, hence the conversion with a null target. As y grows
    // downwards, subtracting 150 gives a point above the button.
    const sys::Point onButton = button->convertPoint(button->bounds().center(), nullptr);
    const sys::Point farAbove{onButton.x, onButton.y - 150};
    auto& app = sys::Application::shared();
    // Refers to the panel's own member, so the same overlay object is watched in both cases and is
    // valid only while the panel lives.
    const auto& overlay = panel->recordView();
    struct Case {
        const char* name;
        sys::Point letGoAt;
        bool kept;
    };
    // A kept recording's strip covers the button afterwards: the cancelled one comes first.
    for (const Case& c : {Case{"slid up and let go", farAbove, false},
                          Case{"let go on the button", onButton, true}}) {
        SCOPED_TRACE(c.name);
        sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(48000, 800));
        EXPECT_EQ(overlay->superview(), nullptr);
        app.touchDown(onButton);
        // The microphone answers through the loop; until it has run, the recording has not begun.
        loop().runUntilIdle();
        ASSERT_EQ(overlay->superview(), panel) << "the overlay shows while he holds";
        EXPECT_EQ(overlay->center(), panel->bounds().center());
        EXPECT_TRUE(overlay->isMetering());
        EXPECT_EQ(overlay->hintLabel()->text(), QYRecordView::kSlideUpHint);
        clock().advance(2);
        app.touchMove(farAbove);
        EXPECT_EQ(overlay->hintLabel()->text(), QYRecordView::kReleaseHint);
        // Both cases have now slid up and seen the release hint. The second moves back to the
        // button, and its recording is kept: where the finger lifts decides, not where it has
        // been.
        app.touchMove(c.letGoAt);
        app.touchUp(c.letGoAt);
        loop().runUntilIdle();
        EXPECT_EQ(overlay->superview(), nullptr) << "gone with the recording";
        EXPECT_FALSE(overlay->isMetering());
        // Read after the finger has lifted, so it tells whether a recording was kept, not whether
        // one is running.
        EXPECT_EQ(panel->recordManager()->isRecord(), c.kept);
    }
}

// A press ends its recording however it ends: the panel taken off the window while he holds
// the button, also before the microphone answered, or the finger lifted before that answer. A
// recording somebody else started goes on.
TEST_F(MensDemandViewTest, ARecordingEndsWithItsPressAndItsPanel) {
    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
    // Drops the window's reference and the test's own, so that the panel itself can go. The null
    // pointer also tells the checks below which kind of case ran.
    const auto leave = [this] {
        panel->removeFromSuperview();
        panel.reset();
    };
    struct Case {
        const char* name;
        bool answeredFirst;  // the microphone answered before the press ended
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the panel leaves while he records", true, leave},
        {"the panel leaves before the microphone answered", false, leave},
        {"let go before the microphone answered", false,
         [this] { panel->recordManager()->stopRecord(); }},
        {"slid away before the microphone answered", false,
         [this] { panel->recordManager()->cancleRecord(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(R"({"errCode":200,"data":{"call_nums":"1"}})");
        panel->recordManager()->startRecord();
        // Without a turn of the loop the start is still unanswered, so the press ends while the
        // microphone is pending.
        if (c.answeredFirst) {
            loop().runUntilIdle();
            ASSERT_TRUE(audio.recorder());
            clock().advance(5);
        }
        // Fetched before the end, because leaving resets the panel and with it the way to its
        // manager. The path is set from startRecord on, even before the microphone answers.
        const auto file =
            QYRecordAudio::filePath(*panel->recordManager()->getLocalRecordFilePath());
        c.end();
        // Lets a late microphone answer arrive; it must not switch the recorder on after the press
        // has ended.
        loop().runUntilIdle();
        EXPECT_FALSE(audio.recorder()) << "the microphone is off";
        if (panel) {
            panel->removeFromSuperview();
        } else {
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }

    open(R"({"errCode":200,"data":{"call_nums":"1"}})");
    // Started on the shared recorder directly, past the panel's manager, so the panel must tell
    // this recording from its own when it leaves.
    audio.startRecordWithFilePath(QYRecordAudio::filePath("elsewhere"), nullptr);
    loop().runUntilIdle();
    ASSERT_TRUE(audio.recorder());
    panel->removeFromSuperview();
    EXPECT_TRUE(audio.recorder()) << "not the panel's recording";
    // The recorder is shared, so the recording is ended here and does not run on into later tests.
    audio.deleteRecord();
}

TEST_F(MensDemandViewTest, ThePlayButtonAnimatesTheLoudspeakerWhileTheRecordingPlays) {
    open(R"({"errCode":200,"data":{"call_nums":"1"}})");
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(24000, 800));
    panel->recordManager()->startRecord();
    loop().runUntilIdle();
    clock().advance(2);
    ASSERT_TRUE(panel->recordManager()->stopRecord());
    panel->recordStoped();

    const auto voice = panel->bottom_recordVoice();
    ASSERT_NE(voice, nullptr);
    const auto play = std::dynamic_pointer_cast<sys::Control>(voice->superview());
    ASSERT_NE(play, nullptr) << "the loudspeaker sits on the play button";
    EXPECT_FALSE(voice->isAnimating());
    play->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_TRUE(voice->isAnimating()) << "on at status 3, preparing playback";
    // The recording lasts 2 seconds, so 2.5 carries the playback past its end.
    clock().advance(2.5);
    loop().runUntilIdle();
    EXPECT_FALSE(voice->isAnimating()) << "off at status 5, stopped";
}

TEST_F(MensDemandViewTest, ATouchOutsideTheCardClosesThePanel) {
    open(R"({"errCode":200,"data":{}})");
    const auto at = [](double x, double y) {
        sys::Touch touch;
        touch.windowLocation = {x, y};
        return std::vector<sys::Touch>{touch};
    };
    // At y 500 the touch falls on the card and changes nothing; at y 40 it lies above the card and
    // closes the panel.
    panel->touchesEnded(at(160, 500));
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(requests->cancels, 0);
    panel->touchesEnded(at(160, 40));
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(requests->cancels, 1);
    // The shown flag and the cancel change at once, but the frame is checked only after the slide,
    // when it is back at the y where open() first placed it.
    clock().advance(MensDemandView::kStripSlideDuration);
    EXPECT_EQ(panel->frame().y(), window()->bounds().height()) << "it waits below the screen";
}

}  // namespace
