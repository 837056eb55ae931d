/*
 * Runs the shared audio service through whole recordings and playbacks, feeding the microphone
 * with injectInput() and moving time with clock().advance(). The fixture's start() and stop() turn
 * the service's completions into plain return values: each makes the call, checks that nothing was
 * answered inside it, then runs the loop until the answer is in. A recording lives as long as its
 * Recording object, so the tests choose an outcome by keeping, moving or dropping that object. The
 * recordings' folder is counted after most endings to show which files remain.
 */
#include "platform/media/AudioDeviceService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/media/AmrCodec.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ProximitySensor.h"
#include "testing/FileModes.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// Makes a 400 Hz sine at 8000 samples a second, so one period is 20 samples and the peak falls
// exactly on a sample: the sixth is the full amplitude. tone(2.5, 16384) gives 20000 samples
// peaking at 16384, which is half of full scale.
std::vector<std::int16_t> tone(double seconds, double amplitude) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * 8000));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 400 * i / 8000.0)));
    }
    return out;
}

// What a stop answered, gathered so that the result can be checked after the completion has run.
// The -1 cannot be mistaken for a clip's length, which is 0 or more.
struct Stopped {
    std::filesystem::path path;
    int seconds = -1;
    std::optional<Error> error;
};

// Keeps the reported changes in order, so a test can check both their values and how many there
// were.
class ProximityListener : public AudioDeviceServiceDelegate {
public:
    void proximitySensorChanged(bool isCloseToUser) override { changes.push_back(isCloseToUser); }
    std::vector<bool> changes;
};

class AudioDeviceServiceTest : public testing::SandboxTest {
protected:
    // Recording is refused without the microphone permission, so each test begins with it granted;
    // the one that needs a refusal denies it itself.
    void SetUp() override {
        SandboxTest::SetUp();
        AudioSession::sharedInstance().setRecordPermissionForTesting(RecordPermission::Granted);
    }

    static AudioDeviceService& service() { return AudioDeviceService::shared(); }

    // Starts a recording held in `into` and answers the start's result once it has arrived.
    std::optional<Error> start(std::string_view name, AudioDeviceService::Recording& into) {
        // Two layers: the outer optional says whether an answer came at all, the inner one is the
        // answer, where nullopt means success. With a single layer, a start that never answered
        // would look like one that succeeded.
        std::optional<std::optional<Error>> result;
        // The call on the right runs before the assignment, so a recording already held in `into`
        // is still under way while the new start is judged, and is let go only afterwards.
        into = service().asyncStartRecordingWithFileName(
            name, unbound([&](std::optional<Error> e) { result = e; }));
        EXPECT_FALSE(result) << "answered inside the call";
        // The completion writes to the local `result` by reference, so it has to arrive before
        // this function returns.
        loop().runUntilIdle();
        return result.value_or(Error{"no answer", -1});
    }
    std::optional<Error> start(std::string_view name) { return start(name, recording); }

    // Takes the recording by value: the caller gives up its hold, and a later stop through the
    // same variable answers kNotRecording.
    Stopped stop(AudioDeviceService::Recording held) {
        std::optional<Stopped> result;
        service().asyncStopRecordingWithCompletion(
            std::move(held),
            unbound([&](std::filesystem::path path, int seconds, std::optional<Error> e) {
                result = Stopped{std::move(path), seconds, std::move(e)};
            }));
        EXPECT_FALSE(result) << "answered inside the call";
        loop().runUntilIdle();
        return result.value_or(Stopped{{}, -1, Error{"no answer", -1}});
    }
    // Leaves the member empty, so calling it with nothing started is a valid way to ask for a stop
    // without a recording.
    Stopped stop() { return stop(std::move(recording)); }

    static std::size_t filesInFolder() {
        // When the folder does not exist yet, the error-code form yields an end iterator instead
        // of throwing, and the count is 0.
        std::error_code ignored;
        const std::filesystem::directory_iterator files(AudioDeviceService::recordingsFolder(),
                                                        ignored);
        return static_cast<std::size_t>(std::distance(begin(files), end(files)));
    }

    // The holder used by the short forms of start() and stop(). As a fixture member it keeps a
    // recording going between the steps of a test.
    AudioDeviceService::Recording recording;
};

TEST_F(AudioDeviceServiceTest, RecordingEndsAsAnAmrClipWithItsWholeSeconds) {
    AudioDevice::shared().injectInput(tone(2.5, 16384));
    EXPECT_EQ(service().peakRecorderVoiceMeter(), 0);
    ASSERT_EQ(start("170000000042"), std::nullopt);
    EXPECT_TRUE(service().isRecording());
    clock().advance(0.5);
    // The tone peaks at 16384 of 32768, hence a level near 0.5.
    EXPECT_NEAR(service().peakRecorderVoiceMeter(), 0.5, 0.01);
    // 0.5 + 2.2 makes 2.7 s in all. The reported length rounds down to 2, while the clip itself
    // keeps the full 2.7 s.
    clock().advance(2.2);  // 0.2 s of silence after the tone

    const Stopped stopped = stop();
    ASSERT_EQ(stopped.error, std::nullopt);
    EXPECT_EQ(stopped.seconds, 2);
    EXPECT_EQ(stopped.path, AudioDeviceService::recordingsFolder() / "170000000042.amr");
    EXPECT_FALSE(service().isRecording());
    EXPECT_EQ(service().peakRecorderVoiceMeter(), 0);
    EXPECT_EQ(filesInFolder(), 1u) << "the recorded WAV file is removed";
    const auto samples = AmrCodec::decode(readFile(stopped.path).value());
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->size(), 21600u) << "2.7 s at 8 kHz";
}

// Under the usual umask (022) the recordings' folder and the clips in it are the owner's alone.
TEST_F(AudioDeviceServiceTest, RecordingsAreTheOwnersAlone) {
    // This umask alone would give 0755 for a new folder and 0644 for a new file, so the modes
    // checked below hold only if the service narrows them itself.
    const testing::UmaskScope usual(022);
    AudioDevice::shared().injectInput(tone(1.5, 16384));
    ASSERT_EQ(start("170000000043"), std::nullopt);
    clock().advance(1.5);
    const Stopped stopped = stop();
    ASSERT_EQ(stopped.error, std::nullopt);
    EXPECT_EQ(testing::modeOf(AudioDeviceService::recordingsFolder()), 0700u);
    EXPECT_EQ(testing::modeOf(stopped.path), 0600u);
}

TEST_F(AudioDeviceServiceTest, FailuresAnswerWithTheirErrorCode) {
    struct Case {
        const char* what;
        std::function<std::optional<Error>()> attempt;
        AudioDeviceService::ErrorCode code;
    };
    // The attempts run in order and share the fixture's recording, so whatever one changes must be
    // undone by the loop before the next begins.
    const Case cases[] = {
        {"stop without a recording", [this] { return stop().error; },
         AudioDeviceService::kNotRecording},
        {"a recording under a second",
         [this] {
             start("short");
             // 0.99 s is just under kMinimumRecordingSeconds, so the recording starts normally and
             // only its stop fails.
             clock().advance(0.99);
             return stop().error;
         },
         AudioDeviceService::kTooShort},
        {"a name with a folder", [this] { return start("../escape"); },
         AudioDeviceService::kBadFileName},
        {"no microphone permission",
         [this] {
             AudioSession::sharedInstance().setRecordPermissionForTesting(RecordPermission::Denied);
             return start("denied");
         },
         AudioDeviceService::kCannotRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Error> error = c.attempt();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        // Lets go of anything an attempt left held; a recording still running would make the next
        // start fail with kAlreadyRecording instead of the expected code.
        recording.cancel();
        AudioSession::sharedInstance().setRecordPermissionForTesting(RecordPermission::Granted);
        EXPECT_EQ(filesInFolder(), 0u) << "nothing is left behind";
    }
}

// A refused start still hands back a Recording, but one that is not under way. Stopping or
// dropping it must not touch the recording that is really running.
TEST_F(AudioDeviceServiceTest, ASecondStartLeavesTheFirstRecordingRunning) {
    ASSERT_EQ(start("first"), std::nullopt);
    AudioDeviceService::Recording second;
    EXPECT_EQ(start("second", second).value_or(Error{}).code,
              AudioDeviceService::kAlreadyRecording);
    EXPECT_FALSE(second.isUnderWay());
    EXPECT_EQ(stop(std::move(second)).error->code, AudioDeviceService::kNotRecording)
        << "the refused start's answer stops nothing";
    EXPECT_TRUE(service().isRecording());
    clock().advance(1.5);
    // The clock moved 1.5 s after the first start, so a length of 1 shows that the refused start
    // and stop neither ended nor restarted it.
    const Stopped stopped = stop();
    EXPECT_EQ(stopped.path.filename(), "first.amr");
    EXPECT_EQ(stopped.seconds, 1);
}

// However the holder lets the recording go, it stops and leaves no file.
TEST_F(AudioDeviceServiceTest, ARecordingLetGoByItsHolderIsDiscarded) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"cancelled", [this] { recording.cancel(); }},
        {"assigned over", [this] { recording = {}; }},
        {"destroyed", [this] { [[maybe_unused]] const auto gone = std::move(recording); }},
    };
    for (const auto& [how, letGo] : ways) {
        SCOPED_TRACE(how);
        ASSERT_EQ(start("let-go"), std::nullopt);
        // Three seconds is well over the minimum, so a missing clip comes from letting go and not
        // from the recording being too short.
        clock().advance(3);
        letGo();
        EXPECT_FALSE(service().isRecording());
        EXPECT_EQ(filesInFolder(), 0u);
        EXPECT_EQ(stop().error->code, AudioDeviceService::kNotRecording);
    }
}

// A logout or another sign-in ends the recording under way; its holder's stop finds nothing,
// and the next session records afresh.
TEST_F(AudioDeviceServiceTest, TheEndOfTheSessionDiscardsTheRecordingUnderWay) {
    service().setSessionEndNotifications({"test.logout", "test.login"});
    for (const char* ending : {"test.logout", "test.login"}) {
        SCOPED_TRACE(ending);
        AudioDevice::shared().injectInput(tone(60, 8000));
        // Held through the whole pass, so that the notification ends this recording and not the
        // loss of its holder.
        AudioDeviceService::Recording earlier;
        ASSERT_EQ(start("earlier", earlier), std::nullopt);
        clock().advance(53);
        NotificationCenter::defaultCenter().post(ending);
        EXPECT_FALSE(service().isRecording()) << "the microphone is off";
        EXPECT_EQ(filesInFolder(), 0u);

        ASSERT_EQ(start("next"), std::nullopt);
        // The earlier recording ran for 53 s before it was ended. A length of 2 for this one shows
        // that none of that time was carried over.
        clock().advance(2.5);
        EXPECT_EQ(stop(std::move(earlier)).error->code, AudioDeviceService::kNotRecording)
            << "the ended session's recording stops nothing of the next one";
        EXPECT_TRUE(service().isRecording());
        const Stopped stopped = stop();
        EXPECT_EQ(stopped.path.filename(), "next.amr");
        EXPECT_EQ(stopped.seconds, 2) << "only the next session's own clip";
        // Clears the folder so that the next pass can again expect it to be empty after its
        // notification.
        EXPECT_TRUE(removeFile(stopped.path));
    }
    NotificationCenter::defaultCenter().post("test.logout");
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("test.logout"), 0u)
        << "the session is watched only while a recording runs";
}

// One second at 8 kHz is 8000 samples, exactly 50 AMR frames of 160, so the decoded clip has no
// padding and lasts exactly 1.0 s.
TEST_F(AudioDeviceServiceTest, PlaysAnAmrClipToItsEndThenCompletes) {
    const std::filesystem::path path = sandbox() / "clip.amr";
    ASSERT_TRUE(writeFileAtomically(path, AmrCodec::encode(tone(1.0, 8000))));
    int completions = 0;
    service().asyncPlayingWithPath(path, unbound([&](std::optional<Error> error) {
                                       EXPECT_EQ(error, std::nullopt);
                                       ++completions;
                                   }));
    EXPECT_TRUE(service().isPlaying());
    // Stepping to 0.99 s and then by 0.01 s pins the completion to the clip's end: neither earlier
    // nor later.
    clock().advance(0.99);
    EXPECT_EQ(completions, 0);
    clock().advance(0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(service().isPlaying());
    const auto played = AudioDevice::shared().playedClips();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].frames(), 8000u);
}

TEST_F(AudioDeviceServiceTest, StoppedOrReplacedPlaybackDoesNotComplete) {
    const std::filesystem::path wav = sandbox() / "clip.wav";
    ASSERT_TRUE(writeFileAtomically(wav, AudioFile::encodeWav(PcmBuffer{8000, 1, tone(1, 800)})));
    std::vector<std::string> completed;
    // The name is captured by value because the returned lambda outlives this call's parameter;
    // `completed` is shared by reference and must outlive both playbacks.
    const auto note = [&](std::string name) {
        return [&completed, name](std::optional<Error>) { completed.push_back(name); };
    };
    service().asyncPlayingWithPath(wav, unbound(note("replaced")));
    clock().advance(0.5);
    service().asyncPlayingWithPath(wav, unbound(note("stopped")));
    // Each playback is cut off halfway through its one-second clip, the first by the second start
    // and the second by stopPlaying().
    clock().advance(0.5);
    service().stopPlaying();
    EXPECT_FALSE(service().isPlaying());
    // Goes past the moment at which either clip would have ended, so a leftover timer would show
    // up in `completed`.
    clock().advance(2);
    EXPECT_TRUE(completed.empty());
}

TEST_F(AudioDeviceServiceTest, UnplayableFilesCompleteWithAnError) {
    const std::filesystem::path notAudio = sandbox() / "note.amr";
    ASSERT_TRUE(writeFileAtomically(notAudio, std::string_view("plain text")));
    // One file exists but holds no audio, the other does not exist. Both must end in the same
    // code, delivered through the completion.
    for (const auto& path : {notAudio, sandbox() / "missing.amr"}) {
        std::optional<Error> result;
        service().asyncPlayingWithPath(path, unbound([&](std::optional<Error> e) { result = e; }));
        loop().runUntilIdle();
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->code, AudioDeviceService::kCannotPlay);
        EXPECT_FALSE(service().isPlaying());
    }
}

TEST_F(AudioDeviceServiceTest, ProximityChangesReachTheDelegateWhileTheSensorIsOn) {
    // The service keeps only a weak pointer to its delegate, so this local must stay alive for
    // changes to be recorded.
    auto listener = std::make_shared<ProximityListener>();
    service().setDelegate(listener);
    ProximitySensor::shared().setNearForTesting(true);
    loop().runUntilIdle();
    EXPECT_TRUE(listener->changes.empty()) << "the sensor is off";

    // The phone is already near when the sensor is switched on, and that state is reported as a
    // first change; this is why the list below begins with true.
    service().enableProximitySensor();
    EXPECT_TRUE(service().isProximitySensorEnabled());
    loop().runUntilIdle();
    EXPECT_TRUE(service().isCloseToUser());
    ProximitySensor::shared().setNearForTesting(false);
    loop().runUntilIdle();
    EXPECT_EQ(listener->changes, (std::vector<bool>{true, false}));

    service().disableProximitySensor();
    // A real change of state, from far to near, so the unchanged count shows that switching the
    // sensor off stops the reports.
    ProximitySensor::shared().setNearForTesting(true);
    loop().runUntilIdle();
    EXPECT_FALSE(service().isProximitySensorEnabled());
    EXPECT_EQ(listener->changes.size(), 2u);
}

// The two requests are counted apart. The exact totals need both counts to stand at zero when the
// test begins.
TEST_F(AudioDeviceServiceTest, AlertsAreCounted) {
    service().playNewMessageSound();
    service().playNewMessageSound();
    service().playVibration();
    EXPECT_EQ(service().newMessageSoundCount(), 2u);
    EXPECT_EQ(service().vibrationCount(), 1u);
}

}  // namespace
}  // namespace sys
