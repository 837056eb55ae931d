/*
 * Checks AudioRecorder against injected microphone samples and a clock that the tests move by
 * hand, so lengths, samples and meter levels can be compared with exact numbers. The fixture first
 * puts the shared audio session into a state that allows recording. A test then injects input,
 * creates a recorder, advances the clock and either decodes the resulting file or reads the
 * meters.
 */
#include "platform/media/AudioRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioSession.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

AudioRecorderSettings voiceSettings() {
    AudioRecorderSettings settings;
    settings.sampleRate = 8000;
    settings.numberOfChannels = 1;
    return settings;
}

// At 8000 samples a second a 400 Hz period is 20 samples, so the peak falls right on a sample: at
// i = 5 the angle is 2 * pi * 400 * 5 / 8000 = pi / 2. The rate must match voiceSettings().
std::vector<std::int16_t> sine(std::size_t count, double amplitude) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 400 * i / 8000.0)));
    }
    return out;
}

class RecorderListener : public AudioRecorderDelegate {
public:
    void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override {
        finished.push_back(ok);
    }
    std::vector<bool> finished;
};

class AudioRecorderTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // record() is refused without both the permission and a recording category, as
        // RefusesWhatItCannotRecord shows.
        AudioSession::sharedInstance().setRecordPermissionForTesting(RecordPermission::Granted);
        AudioSession::sharedInstance().setCategory(AudioSessionCategory::PlayAndRecord);
        path = Paths::caches() / "take.caf";
    }
    std::filesystem::path path;
};

TEST_F(AudioRecorderTest, RecordsTheInputForTheClockTimeIntoACafFile) {
    // 12000 samples last 1.5 seconds, longer than the take, so the file must end by the clock: 1.2
    // * 8000 = 9600 samples.
    const auto samples = sine(12000, 8000);
    AudioDevice::shared().injectInput(samples);
    auto recorder = AudioRecorder::create(path, voiceSettings());
    ASSERT_TRUE(recorder);
    auto listener = std::make_shared<RecorderListener>();
    recorder->setDelegate(listener);
    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(std::filesystem::exists(path));
    clock().advance(1.2);
    EXPECT_NEAR(recorder->currentTime(), 1.2, 1e-6);
    recorder->stop();
    // The running time drops to 0 on stop, so a finished take's length comes from
    // recordedDuration().
    EXPECT_EQ(recorder->currentTime(), 0);
    EXPECT_DOUBLE_EQ(recorder->recordedDuration(), 1.2);

    const auto pcm = AudioFile::decode(readFile(path).value());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 8000);
    EXPECT_EQ(pcm->samples, std::vector<std::int16_t>(samples.begin(), samples.begin() + 9600));
    // The delegate's call is posted, not made inside stop(), so nothing has arrived before the
    // loop runs.
    EXPECT_TRUE(listener->finished.empty());
    loop().runUntilIdle();
    EXPECT_EQ(listener->finished, std::vector<bool>{true});

    EXPECT_TRUE(recorder->deleteRecording());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The device's first opening in a run takes time (the sound system starts): the recording still
// counts from record(), so a two-second hold is a two-second clip, with what the device could
// not hear yet as silence at its head. Later openings are quick and match as before.
TEST_F(AudioRecorderTest, ASlowDeviceOpeningCostsTheClipNothing) {
    for (const double opening : {0.8, 0.0}) {
        SCOPED_TRACE(opening);
        AudioDevice::shared().injectInput(std::vector<std::int16_t>(24000, 700));
        if (opening > 0) {
            // Moves the clock while the device opens, so record() itself takes 0.8 seconds.
            AudioDevice::shared().setInputOpeningForTesting(
                [&] { clock().setDate(Date{clock().now() + opening}); });
        }
        auto recorder = AudioRecorder::create(path, voiceSettings());
        ASSERT_TRUE(recorder->record());
        // With the slow opening, 0.8 + 1.2 still makes 2 seconds since record() was called.
        clock().advance(2 - opening);
        EXPECT_NEAR(recorder->currentTime(), 2, 1e-6);
        recorder->stop();
        EXPECT_NEAR(recorder->recordedDuration(), 2, 1e-6);
        const auto pcm = AudioFile::decode(readFile(path).value());
        ASSERT_TRUE(pcm);
        // 0.8 * 8000 = 6400 samples of silence, then 9600 of sound, make 16000. In the second pass
        // this is 0 and the count covers an empty range.
        const auto silent = static_cast<std::size_t>(opening * 8000);
        ASSERT_EQ(pcm->samples.size(), 16000u);
        EXPECT_EQ(std::count(pcm->samples.begin(), pcm->samples.begin() + silent, 0),
                  static_cast<std::ptrdiff_t>(silent));
        EXPECT_EQ(pcm->samples[silent], 700) << "what it heard follows";
        // The second pass sets no opening hook, so the first one's must not linger.
        AudioDevice::shared().resetForTesting();
    }
}

TEST_F(AudioRecorderTest, MetersMeasureWhatArrivedSinceTheLastUpdate) {
    std::vector<std::int16_t> square(800);
    // The sign flips every 10 samples but the magnitude stays the same, which makes peak and RMS
    // equal.
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 10) % 2 ? 32767 : -32767;
    auto input = sine(800, 16384);
    input.insert(input.end(), square.begin(), square.end());
    AudioDevice::shared().injectInput(input);
    auto recorder = AudioRecorder::create(path, voiceSettings());
    recorder->setMeteringEnabled(true);
    recorder->record();

    struct Step {
        double advance;
        float average;
        float peak;
    };
    // Half-scale sine: peak -6 dB, RMS 3 dB lower; full-scale square: 0 dB both; then silence.
    for (const Step& step :
         {Step{0.1, -9.03f, -6.02f}, Step{0.1, 0.0f, 0.0f}, Step{0.1, -160.0f, -160.0f}}) {
        // 0.1 seconds is 800 samples, just one block of the input, so no step mixes sine and
        // square.
        clock().advance(step.advance);
        recorder->updateMeters();
        EXPECT_NEAR(recorder->averagePowerForChannel(0), step.average, 0.05);
        EXPECT_NEAR(recorder->peakPowerForChannel(0), step.peak, 0.05);
    }
    // The recording is mono: a channel it lacks reads as the floor value.
    EXPECT_EQ(recorder->averagePowerForChannel(1), -160);
}

TEST_F(AudioRecorderTest, RefusesWhatItCannotRecord) {
    Error error;
    AudioRecorderSettings stereo = voiceSettings();
    stereo.numberOfChannels = 2;
    EXPECT_FALSE(AudioRecorder::create(path, stereo, &error));
    EXPECT_FALSE(error.domain.empty());
    EXPECT_FALSE(AudioRecorder::create(Paths::caches() / "take.mp3", voiceSettings()));

    // Creation succeeds here because the session is looked at when record() is called.
    auto recorder = AudioRecorder::create(path, voiceSettings());
    AudioSession::sharedInstance().setCategory(AudioSessionCategory::Playback);
    EXPECT_FALSE(recorder->record());
    // The category is put back first, so that the denied permission is the one reason left to
    // refuse.
    AudioSession::sharedInstance().setCategory(AudioSessionCategory::PlayAndRecord);
    AudioSession::sharedInstance().setRecordPermissionForTesting(RecordPermission::Denied);
    EXPECT_FALSE(recorder->record());
}

}  // namespace
}  // namespace sys
