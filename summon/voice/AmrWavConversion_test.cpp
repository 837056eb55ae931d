/*
 * Checks the two conversions by passing made-up sound through them and comparing sizes that follow
 * from the formats: 160 samples, or 320 bytes, to a 20 ms frame of 32 bytes. The helpers build a
 * tone, its CAF recording, its AMR form and 3GP boxes around that. The tests then damage these
 * inputs, by patching size fields or cutting them at each length, and state whether nothing, the
 * input itself or a count of whole frames must come back.
 */
#include "summon/voice/AmrWavConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/media/AudioFile.h"

namespace {

// Two sines, at 220 and 660 Hz, sampled at 8 kHz. Their amplitudes add up to 0.5 at most, so a
// sample stays within about 16383 and the cast to 16 bits cannot overflow.
sys::PcmBuffer speechLike(std::size_t samples) {
    sys::PcmBuffer pcm;
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / 8000;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                         0.2 * std::sin(2 * std::numbers::pi * 660 * t);
        pcm.samples.push_back(static_cast<std::int16_t>(v * 32767));
    }
    return pcm;
}

// The first `from` samples are left out. `from` must be below the size, or the division is by
// zero.
double rms(const std::vector<std::int16_t>& s, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(s.size() - from));
}

// The top byte is widened to unsigned before its shift, since 0x80 or more moved up by 24 would
// reach the sign bit of an int.
std::uint32_t le32(const sys::Data& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

sys::Data bytes(std::string_view text) {
    return sys::Data(text.begin(), text.end());
}

sys::Data concat(sys::Data a, const sys::Data& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 4000 samples are half a second: 25 frames of 160.
sys::Data encodedHalfSecond() {
    return wav_encode_to_amr(sys::AudioFile::encodeCaf(speechLike(4000)), 1, 16).value();
}

TEST(AmrWavConversionTest, RecordingEncodesToTwelvePointTwoKbitFrames) {
    const sys::Data amr = encodedHalfSecond();
    ASSERT_EQ(amr.size(), 806u);  // 8000 bytes of samples: magic + 25 frames of 32 bytes
    EXPECT_EQ(std::string(amr.begin(), amr.begin() + 6), "#!AMR\n");
    // Steps from header byte to header byte. 0x3C holds mode 7, the 12.2 kbit/s one, in bits 3 to
    // 6.
    for (std::size_t frame = 6; frame < amr.size(); frame += 32)
        EXPECT_EQ(amr[frame], 0x3C) << frame;
}

TEST(AmrWavConversionTest, DecodesBackToAWavOfEveryFrame) {
    sys::Log::Capture log;
    const sys::Data wav = amr_decode_to_wav(encodedHalfSecond()).value();
    // 25 frames of 160 samples of 2 bytes make 8000 bytes, 8048 with the header.
    ASSERT_EQ(wav.size(), 48u + 25 * 320);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8 bytes: 8048 - 8 = 8040.
    EXPECT_EQ(le32(wav, 4), 40u + 25 * 320);
    // The format chunk has 20 bytes instead of the usual 16, which makes the header 48 bytes long
    // and puts the data size at 44.
    EXPECT_EQ(le32(wav, 16), 20u);
    EXPECT_EQ(le32(wav, 44), 25u * 320);
    EXPECT_TRUE(log.contains("frame = 25"));

    // Reading the result with the platform's own decoder shows that the header is valid beyond the
    // fields checked above.
    const auto pcm = sys::AudioFile::decode(wav);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 8000);
    EXPECT_EQ(pcm->samples.size(), 4000u);
    // The codec keeps the loudness of speech (after its start-up frames) within 3 dB.
    const double ratio = rms(pcm->samples, 800) / rms(speechLike(4000).samples, 800);
    // Within 3 dB means a ratio between about 0.71 and 1.41. The first 800 samples left out on
    // both sides are five frames.
    EXPECT_NEAR(20 * std::log10(ratio), 0, 3);
}

TEST(AmrWavConversionTest, FrameSizesFollowTheModeTable) {
    const int expected[] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
    for (int mode = 0; mode < 16; ++mode) {
        // The mode is placed in bits 3 to 6 as in a real header byte: mode 7 gives 7 << 3 | 4 =
        // 0x3C and 32 bytes.
        EXPECT_EQ(amr_frame_size(static_cast<std::uint8_t>(mode << 3 | 0x04)), expected[mode])
            << mode;
    }
}

TEST(AmrWavConversionTest, EncoderInputLayouts) {
    const sys::Data pcm(321, 0);  // no CAF header: bare PCM from the first byte
    // 320 of the 321 bytes fill one frame and the odd byte is dropped.
    EXPECT_EQ(wav_encode_to_amr(pcm, 1, 16)->size(), 6u + 32);
    // With two 8-bit channels a moment of sound takes 2 bytes, so 640 bytes are 320 moments, or
    // two frames.
    EXPECT_EQ(wav_encode_to_amr(sys::Data(640, 128), 2, 8)->size(), 6u + 2 * 32);
    EXPECT_EQ(wav_encode_to_amr(sys::AudioFile::encodeCaf({}), 1, 16)->size(),
              6u);  // only the edit count
    EXPECT_FALSE(wav_encode_to_amr(pcm, 1, 24));
    EXPECT_FALSE(wav_encode_to_amr({}, 1, 16));
}

// A 3GP box: its size (the body's plus 8 unless told), its type, its body.
sys::Data box(std::string_view type, const sys::Data& body,
              std::optional<std::uint32_t> size = {}) {
    // A told size may disagree with the body, which is how the malformed boxes below are made. Box
    // sizes are big-endian, hence the shifts from 24 down.
    const std::uint32_t declared = size.value_or(static_cast<std::uint32_t>(body.size() + 8));
    sys::Data out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(declared >> shift));
    return concat(concat(out, bytes(type)), body);
}

// The length is given because the text holds zero bytes, at which a plain literal would end. With
// its 8-byte header this box takes 24 bytes.
const sys::Data kFtypBody =
    bytes(std::string("3gp4\0\0\0\0"
                      "3gp4isom",
                      16));

TEST(AmrWavConversionTest, ThreeGpWrappedClipIsUnwrapped) {
    const sys::Data amr = encodedHalfSecond();
    const sys::Data file =
        concat(box("ftyp", kFtypBody), box("mdat", sys::Data(amr.begin() + 6, amr.end())));
    EXPECT_EQ(amr_unwrap_3gp(file), amr);
    EXPECT_EQ(amr_decode_to_wav(file)->size(), 48u + 25 * 320);

    // Cut anywhere: the frames that are whole, or nothing.
    sys::Log::Capture quiet;
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const auto wav = amr_decode_to_wav(
            sys::Data(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
        // The frames start at 32, after the 24-byte first box and the 8-byte header of the second.
        // A cut at 95 leaves 63 bytes of them, so one whole frame; below 50 bytes nothing is
        // unwrapped.
        const std::size_t whole = cut < 50 ? 0 : (cut - 32) / 32;
        if (whole > 0) {
            EXPECT_EQ(wav.value().size(), 48 + whole * 320) << cut;
        } else if (wav) {
            EXPECT_LT(wav->size(), 48u) << cut;  // no frame: the unwrapped bytes as they are
        }
    }
}

// Malformed and truncated clips: a clear result, never a read past the end (the sanitizer
// build checks the latter).
TEST(AmrWavConversionTest, MalformedInputsTable) {
    sys::Log::Capture quiet;
    const sys::Data amr = encodedHalfSecond();
    const sys::Data magic = bytes("#!AMR\n");
    const sys::Data frames(amr.begin() + 6, amr.end());
    // 24 bytes of box and 16 of zeros stay under the 50 bytes that unwrapping needs.
    const sys::Data ftyp40 = concat(box("ftyp", kFtypBody), sys::Data(16, 0));
    const sys::Data hugeFirstBox = concat(box("ftyp", kFtypBody, 0xFFFFFFF0), frames);
    // A size of 4 is less than the box's own 8-byte header; the second box with size 3 has the
    // same fault.
    const sys::Data tinyFirstBox = concat(box("ftyp", kFtypBody, 4), frames);
    // The declared size runs far past the end, yet the 64 bytes present are two whole frames and
    // still decode.
    const sys::Data secondBoxHuge =
        concat(box("ftyp", kFtypBody),
               box("mdat", sys::Data(frames.begin(), frames.begin() + 64), 0xFFFFFFFF));
    const sys::Data secondBoxTiny = concat(box("ftyp", kFtypBody), box("mdat", frames, 3));
    // 0x24 is a header of mode 4. Its 8 bytes stand between the second and third frames and must
    // be skipped without losing the third.
    sys::Data modeChange =
        concat(sys::Data(amr.begin(), amr.begin() + 6 + 64), {0x24, 1, 2, 3, 4, 5, 6, 7});
    modeChange = concat(modeChange, sys::Data(amr.begin() + 6 + 64, amr.begin() + 6 + 96));

    enum class Result { None, Itself, Frames };
    // `frames` counts for Result::Frames alone; the other results leave it at 0.
    struct Case {
        const char* name;
        sys::Data input;
        Result result;
        std::size_t frames = 0;
    };
    // The 0x7C row has mode 15, whose size of 1 ends decoding at the first frame.
    const Case cases[] = {
        {"empty", {}, Result::None},
        {"not audio", bytes("<html>502 Bad Gateway</html>"), Result::None},
        {"magic only", magic, Result::Itself},
        {"magic and one byte", concat(magic, {0x3C}), Result::Itself},
        {"first frame cut short", sys::Data(amr.begin(), amr.begin() + 37), Result::Itself},
        {"first frame of no speech", concat(magic, sys::Data(40, 0x7C)), Result::Itself},
        {"last frame cut short", sys::Data(amr.begin(), amr.end() - 1), Result::Frames, 24},
        {"other mode midway is skipped", modeChange, Result::Frames, 3},
        {"3gp of 40 bytes", ftyp40, Result::None},
        {"3gp first box size huge", hugeFirstBox, Result::None},
        {"3gp first box size tiny", tinyFirstBox, Result::None},
        {"3gp second box size tiny", secondBoxTiny, Result::None},
        {"3gp second box past the end", secondBoxHuge, Result::Frames, 2},
    };
    for (const Case& c : cases) {
        const auto wav = amr_decode_to_wav(c.input);
        switch (c.result) {
            case Result::None:
                EXPECT_FALSE(wav) << c.name;
                break;
            case Result::Itself:
                EXPECT_EQ(wav, c.input) << c.name;
                break;
            case Result::Frames:
                ASSERT_TRUE(wav) << c.name;
                EXPECT_EQ(wav->size(), 48 + c.frames * 320) << c.name;
                break;
        }
    }
    for (std::size_t cut = 0; cut <= amr.size(); ++cut) {
        const auto wav = amr_decode_to_wav(
            sys::Data(amr.begin(), amr.begin() + static_cast<std::ptrdiff_t>(cut)));
        // The guard keeps the unsigned subtraction from wrapping for cuts inside the magic. A cut
        // at 69 leaves 63 bytes after it, so one frame.
        const std::size_t whole = cut < 6 ? 0 : (cut - 6) / 32;
        // Without a whole frame the call need only return; the table above fixes what it gives.
        if (whole > 0) {
            EXPECT_EQ(wav.value().size(), 48 + whole * 320) << cut;
        }
    }
}

TEST(AmrWavConversionTest, MalformedRecordingsTable) {
    const sys::Data caf = sys::AudioFile::encodeCaf(speechLike(800));
    struct Case {
        const char* name;
        // Offsets in the CAF file: the "desc" size at 12, the "free" type at 52 and its size at
        // 56, the "data" size at 116. Sizes are 8 bytes, big-endian. The "free" size ending in F0
        // would wrap a 64-bit sum back to an earlier offset if it were added unchecked.
        std::size_t at;
        std::vector<std::uint8_t> patch;
    };
    const Case cases[] = {
        {"desc size past the end", 12, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"free size past the end", 56, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"free chunk missing", 52, {'k', 'u', 'k', 'i'}},
        {"desc size zero", 12, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"data size zero", 116, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        sys::Data bytes = caf;
        std::memcpy(bytes.data() + c.at, c.patch.data(), c.patch.size());
        EXPECT_FALSE(wav_encode_to_amr(bytes, 1, 16)) << c.name;
    }
    // Cut inside the header: nothing; cut inside the edit count: less than a frame of sound.
    for (std::size_t cut = 4; cut <= 128; ++cut) {
        const auto amr = wav_encode_to_amr(
            sys::Data(caf.begin(), caf.begin() + static_cast<std::ptrdiff_t>(cut)), 1, 16);
        // The header ends at 124 and the 4-byte edit count follows. Cuts from 125 to 128 leave 1
        // to 4 bytes, too few for a frame, so the magic stands alone.
        EXPECT_EQ(amr.has_value(), cut > 124) << cut;
        if (amr) {
            EXPECT_EQ(amr->size(), 6u) << cut;
        }
    }
}

}  // namespace
