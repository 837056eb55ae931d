/*
 * Checks that the WAV and CAF encoders agree with the decoder, then that the decoder copes with
 * input the encoders do not produce. Synthetic ramps go out through an encoder and back, a
 * hand-written byte table plays the foreign writer, and valid files are cut short or patched at
 * fixed offsets. Those offsets depend on the exact layouts the encoders write, so moving a field
 * there breaks the patch cases too.
 */
#include "platform/media/AudioFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sys {
namespace {

// Samples climb by 97 from -20000, so neighbours differ and swapped bytes or channels show up. The
// arithmetic is unsigned and the cast keeps the low 16 bits: sample 543 is 32671, sample 544 wraps
// to -32768.
PcmBuffer ramp(int rate, int channels, std::size_t frames) {
    PcmBuffer pcm{rate, channels, {}};
    for (std::size_t i = 0; i < frames * channels; ++i)
        pcm.samples.push_back(static_cast<std::int16_t>(i * 97 - 20000));
    return pcm;
}

TEST(AudioFileTest, WavAndCafRoundTrip) {
    // The clip without frames must come back as an empty buffer, not as none.
    for (const PcmBuffer& pcm : {ramp(8000, 1, 800), ramp(44100, 2, 300), ramp(8000, 1, 0)}) {
        for (const Data& file : {AudioFile::encodeWav(pcm), AudioFile::encodeCaf(pcm)}) {
            std::string error;
            const auto back = AudioFile::decode(file, &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->sampleRate, pcm.sampleRate);
            EXPECT_EQ(back->channels, pcm.channels);
            EXPECT_EQ(back->samples, pcm.samples);
        }
    }
}

TEST(AudioFileTest, CafHasTheRecordingLayout) {
    const Data caf = AudioFile::encodeCaf(ramp(8000, 1, 10));
    // The offsets add up from the 8-byte file header: "desc" takes 12 + 32 bytes (to 52), "free"
    // 12 + 48 (to 112), "data" 12 plus the 4-byte edit count (to 128).
    const auto tagAt = [&](std::size_t at) {
        return std::string(caf.begin() + at, caf.begin() + at + 4);
    };
    EXPECT_EQ(tagAt(0), "caff");
    EXPECT_EQ(tagAt(8), "desc");
    EXPECT_EQ(tagAt(52), "free");
    EXPECT_EQ(tagAt(112), "data");
    EXPECT_EQ(caf.size(), 128u + 20u);  // samples start at byte 128
}

TEST(AudioFileTest, ReadsWhatOtherWritersProduce) {
    // 8-bit unsigned WAV with a 20-byte format chunk and an odd-sized chunk before the data.
    Data wav = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                20,  0,   0,   0,   1,   0,   1, 0, 0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,   0,
                1,   0,   8,   0,   0,   0,   0, 0, 'L',  'I',  'S', 'T', 1,    0,    0,   0,
                'x', 0,   'd', 'a', 't', 'a', 3, 0, 0,    0,    128, 255, 0};
    const auto pcm = AudioFile::decode(wav);
    ASSERT_TRUE(pcm);
    // Unsigned 8-bit samples centre on 128 and are scaled by 256: bytes 128, 255 and 0 give 0,
    // 32512 and -32768.
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));
}

// Truncations and lying sizes of valid files: every reader stays inside the bytes and either
// gives none or no more samples than are present.
TEST(AudioFileTest, MalformedFilesFailOrStayInRange) {
    const Data wav = AudioFile::encodeWav(ramp(8000, 1, 50));
    const Data caf = AudioFile::encodeCaf(ramp(8000, 1, 50));
    for (const Data& whole : {wav, caf}) {
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            const Data part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            if (const auto pcm = AudioFile::decode(part)) {
                EXPECT_LE(pcm->samples.size() * 2, cut);
            }
        }
    }
    struct Case {
        const char* name;
        Data bytes;
        std::size_t at;
        std::vector<std::uint8_t> patch;
        bool decodes;
    };
    // CAF sizes are signed 64-bit big-endian, and -1 for "data" means unknown, so the samples run
    // to the end of the file. A size of 2 cannot hold even the edit count.
    const Case cases[] = {
        {"wav data size beyond the end", wav, 40, {0xFF, 0xFF, 0xFF, 0x7F}, true},
        {"wav format chunk beyond the end", wav, 16, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"wav no channels", wav, 22, {0, 0}, false},
        {"wav 24-bit", wav, 34, {24, 0}, false},
        {"wav compressed", wav, 20, {2, 0}, false},
        {"caf desc size huge", caf, 12, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"caf free size negative", caf, 56, {0xF0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"caf data size huge", caf, 116, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"caf data size unknown", caf, 116, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"caf data size too small", caf, 116, {0, 0, 0, 0, 0, 0, 0, 2}, false},
        {"caf sample rate not a number", caf, 20, {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, false},
        {"caf float samples", caf, 32, {0, 0, 0, 3}, false},
        {"caf version 2", caf, 4, {0, 2}, false},
    };
    for (const Case& c : cases) {
        // Patched in a copy, so that one case does not leak into the next.
        Data bytes = c.bytes;
        std::memcpy(bytes.data() + c.at, c.patch.data(), c.patch.size());
        const auto pcm = AudioFile::decode(bytes);
        EXPECT_EQ(pcm.has_value(), c.decodes) << c.name;
        if (pcm) {
            EXPECT_EQ(pcm->samples.size(), 50u) << c.name;
        }
    }
    EXPECT_FALSE(AudioFile::decode(Data{'#', '!', 'A', 'M', 'R', '\n'}));
}

}  // namespace
}  // namespace sys
