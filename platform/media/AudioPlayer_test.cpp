/*
 * Drives the player and the audio device on the fixture's clock, which moves only when a test
 * advances it, so playing times come out exact. Clips are encoded, handed to the player as bytes,
 * and checked through the delegate and through what the device kept or wrote. The later tests
 * switch the device to configured inputs and outputs and check resampling, the file of played
 * sound, the log and the generated voice.
 */
#include "platform/media/AudioPlayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// Leaves the buffer's rate and channels at their defaults and counts on 8000 Hz mono: 1.5 s makes
// 12000 samples, which the duration check in the first test confirms.
PcmBuffer clipOf(double seconds) {
    PcmBuffer pcm;
    for (int i = 0; i < static_cast<int>(seconds * 8000); ++i)
        pcm.samples.push_back(static_cast<std::int16_t>(i % 200));
    return pcm;
}

// Keeps one entry per call, so a test sees a missing or repeated callback as well as a wrong flag.
class Listener : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override { finished.push_back(ok); }
    std::vector<bool> finished;
};

class AudioPlayerTest : public testing::SandboxTest {};

TEST_F(AudioPlayerTest, PlaysForTheClipsDurationThenTellsTheDelegate) {
    const PcmBuffer clip = clipOf(1.5);
    auto player = AudioPlayer::create(AudioFile::encodeCaf(clip));
    ASSERT_TRUE(player);
    auto listener = std::make_shared<Listener>();
    player->setDelegate(listener);
    EXPECT_DOUBLE_EQ(player->duration(), 1.5);
    ASSERT_TRUE(player->play());
    // Stops 0.01 s short of the end, to show that the clip is neither finished nor reported early.
    clock().advance(1.49);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 1.49, 1e-6);
    EXPECT_TRUE(listener->finished.empty());
    clock().advance(0.01);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(listener->finished, std::vector<bool>{true});
    const auto played = AudioDevice::shared().playedClips();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].samples, clip.samples);
}

TEST_F(AudioPlayerTest, StopCutsTheClipAndTellsNobody) {
    auto player = AudioPlayer::create(AudioFile::encodeWav(clipOf(2)));
    auto listener = std::make_shared<Listener>();
    player->setDelegate(listener);
    player->play();
    clock().advance(0.5);
    player->stop();
    // Goes well past the clip's 2 s, so an end step that stop() failed to cancel would run here.
    clock().advance(5);
    EXPECT_TRUE(listener->finished.empty());
    const auto played = AudioDevice::shared().playedClips();
    ASSERT_EQ(played.size(), 1u);
    // The device keeps only the part that was heard: 0.5 s at 8000 Hz is 4000 of the 16000 frames.
    EXPECT_EQ(played[0].frames(), 4000u);
}

TEST_F(AudioPlayerTest, RefusesWhatIsNoClip) {
    Error error;
    EXPECT_FALSE(AudioPlayer::create(Data{1, 2, 3}, &error));
    EXPECT_FALSE(error.domain.empty());
    // A valid file without frames still makes a player; it is play() that refuses.
    auto empty = AudioPlayer::create(AudioFile::encodeWav(PcmBuffer{}));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->play());
}

TEST_F(AudioPlayerTest, ConfiguredDevicesRecordFromAFileAndWriteWhatWasPlayed) {
    const auto in = sandbox() / "voice.wav";
    const auto out = sandbox() / "played.wav";
    PcmBuffer stereo{16000, 2, {}};
    // Left is 3000 and right 1000, so mixing down to mono gives 2000. The 320 samples are 160
    // frames, or 10 ms at 16 kHz.
    for (int i = 0; i < 320; ++i)
        stereo.samples.push_back(static_cast<std::int16_t>(i % 2 ? 1000 : 3000));
    ASSERT_TRUE(writeFileAtomically(in, AudioFile::encodeWav(stereo)));
    Config::shared().setForTesting("audio_input", in.string());
    Config::shared().setForTesting("audio_output", "none");
    Config::shared().setForTesting("audio_output_file", out.string());
    AudioDevice::shared().useConfiguredDevices();
    EXPECT_EQ(AudioDevice::shared().inputDescription(), "file " + in.string());

    // Filled with 7 so that the silence after the file's end must really be written, not just left
    // over.
    std::vector<std::int16_t> heard(100, 7);
    AudioDevice::shared().openInput(8000)->read(heard);
    // 160 stereo frames at 16 kHz are 80 mono samples at 8 kHz, then silence.
    EXPECT_EQ(heard[0], 2000);
    EXPECT_EQ(heard[79], 2000);
    EXPECT_EQ(heard[80], 0);

    auto player = AudioPlayer::create(AudioFile::encodeWav(clipOf(1)));
    player->play();
    clock().advance(0.25);
    player->stop();
    const auto written = AudioFile::decode(readFile(out).value());
    ASSERT_TRUE(written);
    // The file holds what was played until stop(), 2000 frames of the 8000, not the whole clip.
    EXPECT_DOUBLE_EQ(written->duration(), 0.25);
    // With the configured devices in use, played clips are not kept in memory.
    EXPECT_TRUE(AudioDevice::shared().playedClips().empty());
}

// The log says what each side of the configured devices opens, the first time it does: a clip
// played first is no recording.
TEST_F(AudioPlayerTest, TheFirstOpeningOfEachSideSaysWhatItOpens) {
    Config::shared().setForTesting("audio_input", "signal");
    Config::shared().setForTesting("audio_output", "none");
    AudioDevice::shared().useConfiguredDevices();
    // The player is local, so returning from the lambda destroys it and thereby stops the clip;
    // each call opens a new output.
    const auto play = [] {
        auto player = AudioPlayer::create(AudioFile::encodeWav(clipOf(0.5)));
        ASSERT_TRUE(player && player->play());
    };
    std::vector<std::int16_t> heard(80);
    Log::Capture log;
    play();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"audio: opening the output: no speakers"});
    AudioDevice::shared().openInput(8000)->read(heard);
    play();
    AudioDevice::shared().openInput(8000)->read(heard);
    // The second round opens both sides again but must add no lines.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"audio: opening the output: no speakers",
                                                     "audio: opening the input: generated voice"}));
}

TEST_F(AudioPlayerTest, GeneratedVoiceIsAudibleWithPauses) {
    Config::shared().setForTesting("audio_input", "signal");
    AudioDevice::shared().useConfiguredDevices();
    std::vector<std::int16_t> voice(8000 * 3);
    AudioDevice::shared().openInput(8000)->read(voice);
    // Gives the highest absolute sample from `from` up to but not including `to`, in seconds; 2.05
    // to 2.45 covers samples 16400 to 19599.
    const auto loudest = [&](double from, double to) {
        int peak = 0;
        for (auto i = static_cast<std::size_t>(from * 8000);
             i < static_cast<std::size_t>(to * 8000); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(voice[i])));
        }
        return peak;
    };
    EXPECT_GT(loudest(0, 2), 3000);     // speech
    EXPECT_LT(loudest(0, 2), 32767);    // never clipped
    EXPECT_EQ(loudest(2.05, 2.45), 0);  // the pause
}

}  // namespace
}  // namespace sys
