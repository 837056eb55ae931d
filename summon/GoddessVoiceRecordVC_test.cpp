/*
 * Drives the recording screens with simulated touches and a clock the tests advance themselves,
 * then checks the controls, the callbacks and the .caf files in Caches. The fixture signs in a
 * user and puts a navigation controller in the window; open() pushes a screen, and the hold
 * helpers press, advance the clock and let go. Some tests cover the CommonRecordVC base through
 * RecordingScreen, the others the voice introduction and its record control. Work is queued on the
 * run loop, so the tests drain it with runUntilIdle() before they look at results.
 */
#include "summon/GoddessVoiceRecordVC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "account/UserCenter.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/TNDataWrapper.h"
#include "summon/CommonRecordVC.h"
#include "summon/voice/FileUrl.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/VoiceTest.h"
#include "ui/GlobalConfig.h"

namespace {

// The scene editor's way of using the base: both builders in its own viewDidLoad.
class RecordingScreen : public CommonRecordVC {
public:
    void viewDidLoad() override {
        CommonRecordVC::viewDidLoad();
        createRecordButton();
        createRecordVoiceView();
    }
    void RecordStatus(RecordAudioStatus status) override { heard.push_back(status); }
    std::vector<RecordAudioStatus> heard;
};

class RecordScreensTest : public VoiceTest {
protected:
    // The user is saved before a screen opens: recording names carry the id 2001, and a voice
    // screen takes its session when it is constructed.
    void SetUp() override {
        VoiceTest::SetUp();
        auto user = std::make_shared<UserInfo>();
        user->setUserID("2001");
        UserCenter::sharedInstance().saveCurrentUser(user);
        // The root screen below lets a pushed screen be popped.
        navigator =
            sys::Object::make<sys::NavigationController>(sys::Object::make<TNBaseViewController>());
        window->setRootViewController(navigator);
        loop().runUntilIdle();
    }

    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = sys::Object::make<Screen>();
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }

    // Collects the text of labels lying directly in the window, which is where the notice under
    // test appears; labels inside a screen's own view are not counted.
    std::vector<std::string> toasts() {
        loop().runUntilIdle();
        std::vector<std::string> texts;
        for (const auto& view : window->subviews()) {
            if (const auto label = std::dynamic_pointer_cast<sys::Label>(view))
                texts.push_back(label->text());
        }
        return texts;
    }

    // Holds the record button for `seconds` and lets go inside it.
    void hold(CommonRecordVC& screen, double seconds) {
        screen.recordButton()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
        // The press is handled before the clock moves, so that the whole of seconds falls inside
        // the recording.
        loop().runUntilIdle();
        clock().advance(seconds);
        screen.recordButton()->recordButton()->sendActions(sys::ControlEvent::TouchUpInside);
        loop().runUntilIdle();
    }

    // Holds the voice introduction's microphone for `seconds` and lets go.
    void holdVoiceControl(GoddessVoiceRecordVC& screen, double seconds) {
        auto& finger = sys::EventDispatch::sharedInstance();
        // A null target converts to window coordinates, which the touch is given in.
        const sys::Point centre =
            screen.voiceRecord()->convertPoint(screen.voiceRecord()->bounds().center(), nullptr);
        finger.touchDown(window, centre);
        loop().runUntilIdle();
        // Three subviews in the button layer show that recording has begun; the layer is empty
        // when nothing records.
        EXPECT_EQ(screen.voiceRecord()->buttonLayer()->subviews().size(), 3u);
        clock().advance(seconds);
        finger.touchUp(centre);
        loop().runUntilIdle();
        // One more second carries the half-second fade to its end, so alphas and frames can be
        // compared exactly.
        clock().advance(1);
    }

    // The recordings in Caches.
    static std::vector<std::filesystem::path> recordings() {
        std::vector<std::filesystem::path> found;
        // The order of a directory listing is unspecified, so the tests keep to cases with at most
        // one file.
        for (const auto& entry : std::filesystem::directory_iterator(sys::Paths::caches())) {
            if (entry.path().extension() == ".caf") found.push_back(entry.path());
        }
        return found;
    }

    std::shared_ptr<sys::NavigationController> navigator;
};

TEST_F(RecordScreensTest, KeepsRecordingsOfAtLeastOneSecond) {
    const auto screen = open<RecordingScreen>();
    // A button 72 wide at x 124 has its centre at 124 + 36 = 160, the centre the overlay is
    // checked for below.
    EXPECT_EQ(screen->recordButton()->frame().x(), 124);
    EXPECT_EQ(screen->recordButton()->frame().size, (sys::Size{72, 72}));

    screen->recordButton()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    ASSERT_TRUE(screen->recordView()->superview()) << "the overlay shows while recording";
    EXPECT_EQ(screen->recordView()->center().x, 160);
    clock().advance(0.9);
    screen->recordButton()->recordButton()->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_FALSE(screen->recordView()->superview());
    EXPECT_EQ(toasts(), std::vector<std::string>{"录音时间少于1秒,请重新录音"});
    EXPECT_FALSE(screen->isRecord());

    struct Case {
        double seconds;
        const char* kept;
    };
    // One second exactly is the shortest kept recording. The kept time is rounded, 2.6 giving 3,
    // whereas the voice introduction cuts the fraction off.
    for (const Case& c : {Case{1.0, "1"}, Case{2.6, "3"}}) {
        // Names follow the second of the start, so the pause gives each recording a name of its
        // own.
        clock().advance(5);
        hold(*screen, c.seconds);
        EXPECT_TRUE(screen->isRecord()) << c.seconds;
        EXPECT_EQ(screen->recordTime(), c.kept);
        const auto name = screen->getLocalRecordFilePath().value();
        EXPECT_EQ(name, GlobalConfig::recordFileNameWithDate(*screen->recordDate(), "2001"));
        EXPECT_TRUE(std::filesystem::exists(QYRecordAudio::filePath(name)));
    }

    const auto name = *screen->getLocalRecordFilePath();
    screen->playRecordWithFileName(name);
    // Half a second is well inside the 2.6 seconds recorded, so no stop has been heard yet.
    clock().advance(0.5);
    EXPECT_EQ(screen->heard, (std::vector<RecordAudioStatus>{RecordAudioStatus::PlayPreparing,
                                                             RecordAudioStatus::Playing}));
    screen->stopPlayRecord();
    screen->deleteRecordWithFilePath(name);
    EXPECT_FALSE(screen->isRecord());
    EXPECT_FALSE(std::filesystem::exists(QYRecordAudio::filePath(name)));
}

TEST_F(RecordScreensTest, FileNamesFollowTheWholeSecondOfTheStart) {
    const auto screen = open<RecordingScreen>();
    // Moves the clock to a fraction of 0.6: from 0.9 it advances 0.6 - 0.9 + 1 = 0.7. The added
    // second keeps the step positive. Then 0.6 and 0.8 round up to the same second, while 1.8
    // rounds to the next.
    clock().advance(0.6 - std::fmod(sys::RunLoop::main().date().secondsSince1970, 1.0) + 1);
    const std::string first = screen->createRecordFilePath();
    clock().advance(0.2);
    EXPECT_EQ(screen->createRecordFilePath(), first) << "the same rounded second";
    clock().advance(1.0);
    EXPECT_NE(screen->createRecordFilePath(), first);
}

TEST_F(RecordScreensTest, VoiceIntroductionShowsOnlyWholeSecondsAndHandsThemOver) {
    auto screen = open<GoddessVoiceRecordVC>();
    std::optional<std::pair<std::string, std::int64_t>> handed;
    screen->setRecordCallback([&](const std::string& path, std::int64_t seconds) {
        handed = {path, seconds};
    });

    holdVoiceControl(*screen, 0.9);
    EXPECT_EQ(screen->timespan(), 0);
    EXPECT_EQ(screen->confirmBtn()->alpha(), 0) << "under a second changes nothing on screen";
    EXPECT_EQ(screen->voiceRecord()->alpha(), 1);

    holdVoiceControl(*screen, 7.8);
    EXPECT_EQ(screen->timespan(), 7);
    EXPECT_EQ(screen->voiceInfoButton()->title(), "7\"");
    EXPECT_EQ(screen->voiceInfoButton()->alpha(), 1);
    EXPECT_EQ(screen->voiceRecord()->alpha(), 0);
    EXPECT_EQ(screen->confirmBtn()->frame().y(), screen->voiceRecord()->frame().y() + 20);
    const auto path = pathOfFileUrl(screen->audioPath());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->parent_path(), sys::Paths::caches());
    // Only the displayed number is cut to 7; the file keeps the full length.
    EXPECT_TRUE(QYRecordAudio::getAudioTime(sys::readFile(*path)) > 7.7);
    EXPECT_EQ(recordings(), std::vector<std::filesystem::path>{*path})
        << "the clip it replaced is gone";

    screen->onDeleteButtonClicked();
    clock().advance(1);
    EXPECT_EQ(screen->confirmBtn()->alpha(), 0);
    EXPECT_EQ(screen->confirmBtn()->frame().y(), screen->view()->bounds().height());

    holdVoiceControl(*screen, 3.2);
    // The event goes through the button, so its wiring to onConfirmButtonClicked() is tested too.
    screen->confirmBtn()->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(1);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->second, 3);
    EXPECT_EQ(handed->first, screen->audioPath());
    EXPECT_NE(pathOfFileUrl(handed->first), path) << "each clip is a file of its own";
    EXPECT_NE(navigator->topViewController(), screen);
    // The screen must really be destroyed before the files are listed, since its destructor is
    // what could remove the clip.
    const std::weak_ptr<GoddessVoiceRecordVC> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(recordings(), std::vector<std::filesystem::path>{*pathOfFileUrl(handed->first)})
        << "the clip handed on stays for its opener";
}

// A clip recorded but not confirmed is hers and her session's: it goes when the screen goes
// without it, or when she signs out or somebody else signs in; a confirm on the old screen after
// that hands nothing on.
TEST_F(RecordScreensTest, AnUnconfirmedClipGoesWithItsScreenOrItsSession) {
    struct Case {
        const char* name;
        std::function<void()> end;
        // True when the old screen is still open after the end, so that a late confirm can be
        // tried on it.
        bool screenStays;
    };
    const auto anotherSignIn = [] {
        // Signs in 1002 directly over 2001, with no logout before it.
        UserCenter::sharedInstance().finishLogin(
            TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                {{"data", sys::Value::dictionary({{"uid", "1002"}, {"isFirst", "0"}})}})),
            nullptr);
    };
    const Case cases[] = {
        {"she signs out", [] { UserCenter::sharedInstance().logout(); }, true},
        {"another person signs in", anotherSignIn, true},
        {"she leaves the screen", [&] { navigator->popViewControllerAnimated(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have ended the session, so 2001 signs in again before the screen
        // opens and takes the current one.
        auto user = std::make_shared<UserInfo>();
        user->setUserID("2001");
        UserCenter::sharedInstance().saveCurrentUser(user);
        auto screen = open<GoddessVoiceRecordVC>();
        bool handed = false;
        screen->setRecordCallback([&](const std::string&, std::int64_t) { handed = true; });
        holdVoiceControl(*screen, 3.2);
        ASSERT_EQ(screen->timespan(), 3);
        ASSERT_EQ(recordings().size(), 1u);

        c.end();
        loop().runUntilIdle();
        // The test's own reference would keep the popped screen, and with it the clip, alive.
        if (!c.screenStays) screen.reset();
        EXPECT_TRUE(recordings().empty());
        if (c.screenStays) {
            screen->confirmBtn()->sendActions(sys::ControlEvent::TouchUpInside);
            loop().runUntilIdle();
            EXPECT_FALSE(handed) << "nothing is handed on";
            // Whatever the confirm did to the stack, the next case starts from the root.
            navigator->popToRootViewControllerAnimated(false);
        }
        loop().runUntilIdle();
    }
}

// A tap whose press and lift reach the control in one turn, before the microphone answers (the
// first ask of a run) or while it is granted: nothing records once the answer is in, and the
// screen stays as it was.
TEST_F(RecordScreensTest, AQuickTapOnTheVoiceControlLeavesTheMicrophoneOff) {
    for (const auto permission :
         {sys::RecordPermission::Undetermined, sys::RecordPermission::Granted}) {
        SCOPED_TRACE(static_cast<int>(permission));
        sys::AudioSession::sharedInstance().setRecordPermissionForTesting(permission);
        const auto screen = open<GoddessVoiceRecordVC>();
        const sys::Point centre =
            screen->voiceRecord()->convertPoint(screen->voiceRecord()->bounds().center(), nullptr);
        auto& finger = sys::EventDispatch::sharedInstance();
        // The loop is not run between press and lift; draining it here would let the recording
        // start and test something else.
        finger.touchDown(window, centre);
        finger.touchUp(centre);
        loop().runUntilIdle();
        EXPECT_EQ(QYRecordAudio::sharedInstance().recorder(), nullptr);
        // A recording that started late would show up within these five seconds.
        clock().advance(5);
        EXPECT_EQ(QYRecordAudio::sharedInstance().recorder(), nullptr);
        EXPECT_EQ(screen->timespan(), 0);
        EXPECT_EQ(screen->confirmBtn()->alpha(), 0);
        EXPECT_TRUE(screen->voiceRecord()->buttonLayer()->subviews().empty());
        navigator->popViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

TEST_F(RecordScreensTest, CancelledTouchDeletesTheRecording) {
    // Counts both outcomes, so the test can tell that a cancel is reported once and not also as a
    // finish.
    struct Listener : VoiceRecordDelegate {
        void voiceRecordDidFinished(VoiceRecordControl&, const std::string&, double) override {
            ++finished;
        }
        void voiceRecordDidCancel(VoiceRecordControl&) override { ++cancelled; }
        int finished = 0;
        int cancelled = 0;
    };
    auto listener = std::make_shared<Listener>();
    // The frame's centre is (120 + 40, 300 + 40) = (160, 340), the point touched below.
    auto control = std::make_shared<VoiceRecordControl>(sys::Rect{120, 300, 80, 80});
    control->setDelegate(listener);
    window->addSubview(control);
    auto& finger = sys::EventDispatch::sharedInstance();
    finger.touchDown(window, {160, 340});
    loop().runUntilIdle();
    // Two seconds would be long enough to keep, so the missing file is due to the cancel and not
    // to a short press.
    clock().advance(2);
    finger.touchCancel();
    loop().runUntilIdle();
    EXPECT_TRUE(control->buttonLayer()->subviews().empty());
    EXPECT_TRUE(recordings().empty());
    EXPECT_EQ(listener->cancelled, 1);
    EXPECT_EQ(listener->finished, 0);
}

}  // namespace
