#include "summon/voice/QYRecordAudio.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "platform/media/ProximitySensor.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "summon/voice/VoiceTest.h"

namespace {

using Heard = std::vector<std::string>;

sys::Data clip(double seconds, std::int16_t level) {
    sys::PcmBuffer pcm;
    pcm.samples.assign(static_cast<std::size_t>(seconds * 8000), level);
    return sys::AudioFile::encodeWav(pcm);
}

class QYRecordAudioTest : public VoiceTest {
protected:
    // A block that writes what it hears into `heard` as "<name><status>".
    RecordAudioBlock listener(const std::string& name) {
        return [this, name](RecordAudioStatus status) {
            heard.push_back(name + std::to_string(static_cast<std::int64_t>(status)));
        };
    }

    // What was heard since the last call.
    Heard take() { return std::exchange(heard, {}); }

    struct Step {
        std::function<void()> action;
        double advance;  // seconds on the clock after the action
        Heard expected;
    };
    void run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].action();
            loop().runUntilIdle();
            clock().advance(steps[i].advance);
            EXPECT_EQ(take(), steps[i].expected) << "step " << i;
        }
    }
    std::function<void()> play(const sys::Data& data, const std::string& who) {
        return [=, this] { audio.play(data, listener(who)); };
    }
    std::function<void()> record(const std::string& who) {
        return [=, this] { audio.startRecordWithFilePath(std::nullopt, listener(who)); };
    }
    static std::function<void()> wait() {
        return [] {};
    }
    static void signIn(const std::string& id) {
        UserCenter::sharedInstance().finishLogin(
            TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                {{"data", sys::Value::dictionary({{"uid", id}, {"isFirst", "0"}})}})),
            nullptr);
    }

    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
    Heard heard;
    const sys::Data first = clip(1.0, 1000);
    const sys::Data second = clip(0.8, 2000);
};

TEST_F(QYRecordAudioTest, PlaybackStatusSequences) {
    const sys::Data noClip{'n', 'o', 'p', 'e'};
    const sys::Data emptyClip = clip(0, 0);
    const auto stop = [this] { audio.stopPlay(); };
    run({
        // Preparing, half a second, playing, the natural end.
        {play(first, "A"), 0.49, {"A3"}},
        {wait(), 0.01, {"A4"}},
        {wait(), 1.0, {"A5"}},
        // After the end the same clip plays again.
        {play(first, "A"), 0.5, {"A3", "A4"}},
        // The same data while it plays: stopped, nothing starts.
        {play(first, "B"), 2.0, {"A5"}},
        // Other data while one plays: the first stops, the second prepares.
        {play(first, "A"), 0.5, {"A3", "A4"}},
        {play(second, "B"), 0.75, {"A5", "B3", "B4"}},
        {stop, 0, {"B5"}},
        // A tap during the pause stops the clip before it starts.
        {play(first, "A"), 0.2, {"A3"}},
        {play(first, "B"), 1.0, {"A5"}},
        // Data that cannot be played: preparing, then refused; stop has nothing to stop.
        {play(noClip, "A"), 0.5, {"A3", "A5"}},
        {stop, 0, {}},
        // A clip the player accepts but cannot start: the refused player is kept, and stop
        // tells the block once more.
        {play(emptyClip, "A"), 0.5, {"A3", "A5"}},
        {stop, 0, {"A5"}},
        // Another clip during the pause of an unplayable one: the first hears its refusal.
        {play(noClip, "A"), 0.1, {"A3"}},
        {play(second, "B"), 1.3, {"A5", "B3", "B4", "B5"}},
    });
    // What reached the speakers: every clip as far as it played.
    std::vector<std::size_t> frames;
    for (const auto& played : sys::AudioDevice::shared().playedClips())
        frames.push_back(played.frames());
    EXPECT_EQ(frames, (std::vector<std::size_t>{8000, 0, 0, 2000, 6400}));
}

TEST_F(QYRecordAudioTest, RecordingStatusSequences) {
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(8000, 1234));
    const auto stop = [this] { audio.stopRecord(); };
    run({
        {record("A"), 1.5, {"A0"}},
        {[this] { EXPECT_DOUBLE_EQ(audio.getAudioTime(), 1.5); }, 0, {}},
        {stop, 0, {"A2"}},
        {stop, 0, {}},  // nothing recording: nothing heard
        // A recording ends a playing clip first.
        {play(first, "B"), 0.5, {"B3", "B4"}},
        {record("A"), 0.2, {"B5", "A0"}},
        {[this] { audio.deleteRecord(); }, 0, {"A2"}},
    });
    const auto path = sys::Paths::caches() / "AudioRecordTmp.caf";
    EXPECT_EQ(audio.recordFilePath(), path);
    EXPECT_EQ(audio.stopRecord(), path);
    EXPECT_FALSE(std::filesystem::exists(path));  // deleted
}

TEST_F(QYRecordAudioTest, RecordingIsACafFileOfTheClockTime) {
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(20000, -300));
    const auto target = sys::Paths::caches() / "ABC123.caf";
    audio.startRecordWithFilePath(target, nullptr);
    loop().runUntilIdle();
    EXPECT_EQ(audio.recorder()->settings().sampleRate, 8000);
    EXPECT_TRUE(audio.recorder()->isMeteringEnabled());
    clock().advance(2.25);
    EXPECT_EQ(audio.stopRecord(), target);
    const auto file = sys::readFile(target).value();
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "caff");
    EXPECT_DOUBLE_EQ(QYRecordAudio::getAudioTime(file), 2.25);
    EXPECT_EQ(QYRecordAudio::encodeWAVToAmr(file)->size(),
              6u + 112 * 32);  // 18000 samples + edit count
}

// What was heard under one sign-in never reaches the next: a logout or another sign-in ends
// the recording and deletes its file, and a grant that comes after the session ended (or after
// the press did) starts nothing.
TEST_F(QYRecordAudioTest, TheEndOfTheSessionEndsTheRecording) {
    const auto path = QYRecordAudio::filePath("AudioRecordTmp");
    for (const bool logout : {true, false}) {
        SCOPED_TRACE(logout ? "logout" : "another sign-in");
        signIn("3001");
        audio.startRecordWithFilePath(std::nullopt, listener("A"));
        clock().advance(3);
        ASSERT_TRUE(audio.recorder());
        if (logout) {
            UserCenter::sharedInstance().logout();
        } else {
            signIn("3002");
        }
        EXPECT_EQ(audio.recorder(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(take(), (Heard{"A0", "A2"}));
    }

    // Asked before the microphone was ever granted: the answer comes on a later turn.
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Undetermined);
    audio.startRecordWithFilePath(std::nullopt, listener("B"));
    UserCenter::sharedInstance().logout();
    loop().runUntilIdle();
    EXPECT_EQ(audio.recorder(), nullptr) << "granted after the session ended";

    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Undetermined);
    audio.startRecordWithFilePath(std::nullopt, listener("C"));
    audio.stopRecord();
    loop().runUntilIdle();
    EXPECT_EQ(audio.recorder(), nullptr) << "granted after the press ended";
    EXPECT_TRUE(take().empty());
}

// A clip playing when the session ends (her voice introduction, signed out of midway) stops
// there instead of going on over the login screen and into the next sign-in; one still
// preparing never starts.
TEST_F(QYRecordAudioTest, TheEndOfTheSessionEndsThePlayback) {
    const sys::Data introduction = clip(8.98, 1500);
    struct Case {
        const char* name;
        double endsAfter;  // seconds after the tap
        bool logout;       // otherwise another sign-in
        Heard heard;
        std::size_t framesPlayed;
    };
    const Case cases[] = {
        {"logout while playing", 4.7, true, {"A3", "A4", "A5"}, 33600},
        {"another sign-in while playing", 4.7, false, {"A3", "A4", "A5"}, 33600},
        {"logout while preparing", 0.2, true, {"A3", "A5"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("3001");
        const std::size_t clipsBefore = sys::AudioDevice::shared().playedClips().size();
        audio.play(introduction, listener("A"));
        clock().advance(c.endsAfter);
        if (c.logout) {
            UserCenter::sharedInstance().logout();
        } else {
            signIn("3002");
        }
        EXPECT_FALSE(audio.avPlayer()) << "stopped with the session";
        EXPECT_EQ(audio.status(), RecordAudioStatus::PlayStopped);
        clock().advance(10);
        loop().runUntilIdle();
        EXPECT_EQ(take(), c.heard);
        const auto played = sys::AudioDevice::shared().playedClips();
        std::size_t frames = 0;
        for (std::size_t i = clipsBefore; i < played.size(); ++i) frames += played[i].frames();
        EXPECT_EQ(frames, c.framesPlayed);
    }
}

TEST_F(QYRecordAudioTest, RefusedMicrophoneShowsTheTwoButtonAlertAndRecordsNothing) {
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Denied);
    audio.startRecordWithFilePath(std::nullopt, listener("A"));
    loop().runUntilIdle();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(audio.recorder(), nullptr);
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_EQ(alerts[0]->message(), "无法录音，请至设置-隐私-麦克风，开启drapolix麦克风权限");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "前往");
    alerts[0]->pressButtonWithTitle("前往");
    EXPECT_EQ(sys::Application::shared().openedURLs().back(),
              sys::kApplicationOpenSettingsURLString);

    std::vector<bool> answers;
    audio.checkRecordPermission([&](bool granted) {
        answers.push_back(granted);
        EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());  // the alert comes after the answer
    });
    loop().runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(sys::AlertView::visibleAlerts().size(), 1u);

    // Systems that cannot open the Settings page get the one-button alert.
    sys::AlertView::visibleAlerts()[0]->pressButtonAtIndex(0);
    // The setting decides, whatever kernel the machine runs.
    sys::Config::shared().setForTesting("system_version", "7.1");
    sys::Application::shared().adoptMachineIdentity({"6.1.0-18-amd64", "x86_64"});
    audio.checkRecordPermission(nullptr);
    loop().runUntilIdle();
    alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
}

TEST_F(QYRecordAudioTest, EarpieceRouteLastsUntilTheClipEndedAndThePhoneLeftTheEar) {
    auto& sensor = sys::ProximitySensor::shared();
    auto& session = sys::AudioSession::sharedInstance();
    audio.play(first, nullptr);
    clock().advance(0.5);
    EXPECT_TRUE(sensor.isMonitoringEnabled());
    EXPECT_EQ(session.currentOutputRoute(), sys::AudioOutputRoute::Speaker);
    sensor.setNearForTesting(true);
    loop().runUntilIdle();
    EXPECT_EQ(session.currentOutputRoute(), sys::AudioOutputRoute::Earpiece);
    clock().advance(1.0);  // the clip ends at the ear
    EXPECT_EQ(audio.status(), RecordAudioStatus::PlayStopped);
    EXPECT_TRUE(sensor.isMonitoringEnabled());
    EXPECT_EQ(session.currentOutputRoute(), sys::AudioOutputRoute::Earpiece);
    session.setActive(true);
    sensor.setNearForTesting(false);
    loop().runUntilIdle();
    EXPECT_FALSE(sensor.isMonitoringEnabled());
    EXPECT_EQ(session.currentOutputRoute(), sys::AudioOutputRoute::Speaker);
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.lastDeactivationNotifiedOthers());
}

TEST_F(QYRecordAudioTest, ClassOperations) {
    EXPECT_EQ(QYRecordAudio::filePath("X"), sys::Paths::caches() / "X.caf");
    EXPECT_EQ(QYRecordAudio::cacheAudioPath("http://a/b.amr"),
              sys::Paths::caches() / "252febf20a46c2a3f357c33422a4cce9");
    EXPECT_EQ(QYRecordAudio::getAudioTime(std::nullopt), 0);
    EXPECT_EQ(QYRecordAudio::getAudioTime(sys::Data{1, 2}), 0);
    EXPECT_FALSE(QYRecordAudio::decodeAmr(std::nullopt));
    EXPECT_FALSE(QYRecordAudio::encodeWAVToAmr(std::nullopt));
}

}  // namespace
