/*
 * Converts between 16-bit speech samples and AMR clips through the opencore functions. Encoding
 * writes the magic and then appends whatever the encoder returns for each full block of 160
 * samples. Both decoders share decodeFrames, which checks the start of the file, announces an
 * upper bound of frames so the caller can reserve, then hands over one block at a time; they
 * differ only in how they store the blocks. The encoder and decoder states live for a single call,
 * so nothing carries over from one clip to the next.
 */
#include "platform/media/AmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <bit>
#include <cstring>

#include "platform/foundation/SharedLibrary.h"

namespace sys {
namespace {

// opencore's AMR codec, opened the first time a clip is converted.
struct Opencore {
// One list serves twice: it declares the members of the table and later binds them, so a function
// added here is both declared and looked up.
#define SYS_OPENCORE_FUNCTIONS(X) \
    X(, Decoder_Interface_Decode) \
    X(, Decoder_Interface_exit)   \
    X(, Decoder_Interface_init)   \
    X(, Encoder_Interface_Encode) \
    X(, Encoder_Interface_exit)   \
    X(, Encoder_Interface_init)
    SYS_OPENCORE_FUNCTIONS(SYS_LIBRARY_MEMBER)
};

const Opencore& opencore() {
    return requiredLibrary<Opencore>(
        SYS_AMRNB_LIBRARY,
        [](SharedLibrary& library, Opencore& table) { SYS_OPENCORE_FUNCTIONS(SYS_LIBRARY_BIND) });
}

// Bit rates of modes 0 to 7, at 50 frames a second.
constexpr std::array<int, 8> kModeRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// The cast truncates toward zero, so this rounds properly only for non-negative values, which is
// all frameSize passes.
int roundHalfUp(double x) {
    return static_cast<int>(x + 0.5);
}

// The frame with header byte `header` from `at` on; answers its start, or none when no whole
// such frame is left.
std::optional<std::size_t> findFrame(const Data& data, std::size_t at, std::uint8_t header,
                                     std::size_t length) {
    if (at >= data.size()) return std::nullopt;
    const std::uint8_t* begin = data.data() + at;
    const std::uint8_t* end = data.data() + data.size();
    const auto* found = static_cast<const std::uint8_t*>(
        std::memchr(begin, header, static_cast<std::size_t>(end - begin)));
    // Checking the first match is enough, since a later one would have even fewer bytes behind it.
    if (!found || length > static_cast<std::size_t>(end - found)) return std::nullopt;
    return static_cast<std::size_t>(found - data.data());
}

}  // namespace

int AmrCodec::frameSize(std::uint8_t header) {
    // The mode sits in bits 3 to 6: 0x3C & 0x78 is 0x38, which shifts down to 7.
    const int mode = (header & 0x78) >> 3;
    if (mode < static_cast<int>(kModeRates.size())) {
        // The inner rounding gives the whole speech bytes of a 20 ms frame, and the outer one adds
        // one for the header byte. Mode 7: 12200 / 50 / 8 is 30.5, rounded to 31, then 31.5 rounds
        // to 32. Mode 0: 11.875 becomes 12, then 13.
        return roundHalfUp(roundHalfUp(kModeRates[static_cast<std::size_t>(mode)] / 50.0 / 8.0) +
                           0.5);
    }
    return mode == 8 ? 6 : 1;
}

Data AmrCodec::encode(std::span<const std::int16_t> samples) {
    Data out(kFileMagic.begin(), kFileMagic.end());
    out.reserve(kFileMagic.size() + samples.size() / kFrameSamples * kMaxFrameBytes);
    const Opencore& codec = opencore();
    void* encoder = codec.Encoder_Interface_init(0);
    std::array<unsigned char, kMaxFrameBytes> frame{};
    // `at` never passes the size, so the unsigned subtraction cannot wrap. With 400 samples,
    // blocks start at 0 and 160; at 320 only 80 are left and the loop ends.
    for (std::size_t at = 0; samples.size() - at >= kFrameSamples; at += kFrameSamples) {
        const int written = codec.Encoder_Interface_Encode(
            encoder, MR122, reinterpret_cast<const short*>(samples.data() + at), frame.data(), 0);
        if (written > 0) out.insert(out.end(), frame.begin(), frame.begin() + written);
    }
    codec.Encoder_Interface_exit(encoder);
    return out;
}

bool AmrCodec::hasFileMagic(const Data& file) {
    return file.size() >= kFileMagic.size() &&
           std::memcmp(file.data(), kFileMagic.data(), kFileMagic.size()) == 0;
}

template <class Reserve, class Take>
bool AmrCodec::decodeFrames(const Data& file, Reserve&& frames, Take&& take) {
    if (!hasFileMagic(file)) return false;
    std::size_t at = kFileMagic.size();
    if (at >= file.size()) return false;
    const std::uint8_t header = file[at];
    const auto length = static_cast<std::size_t>(frameSize(header));
    // Keeps `length` between 6 and 32, so a frame fits the buffer below and the division cannot be
    // by zero.
    if (length <= 1 || length > file.size() - at) return false;

    frames((file.size() - at) / length);
    const Opencore& codec = opencore();
    void* decoder = codec.Decoder_Interface_init();
    std::array<std::uint8_t, kMaxFrameBytes> frame{};
    std::array<std::int16_t, kFrameSamples> samples{};
    for (std::optional<std::size_t> start = at; start;
         start = findFrame(file, at, header, length)) {
        frame.fill(0);
        // The decoder reads a zero-padded copy of full size, so it cannot run past the end of the
        // file.
        std::memcpy(frame.data(), file.data() + *start, length);
        codec.Decoder_Interface_Decode(decoder, frame.data(),
                                       reinterpret_cast<short*>(samples.data()), 0);
        take(samples);
        // The search resumes right after this frame, so a byte inside it that equals the header is
        // not taken for a new frame.
        at = *start + length;
    }
    codec.Decoder_Interface_exit(decoder);
    return true;
}

std::optional<std::vector<std::int16_t>> AmrCodec::decode(const Data& file) {
    std::vector<std::int16_t> out;
    const bool decoded = decodeFrames(
        file, [&](std::size_t frames) { out.reserve(frames * kFrameSamples); },
        [&](const std::array<std::int16_t, kFrameSamples>& samples) {
            out.insert(out.end(), samples.begin(), samples.end());
        });
    if (!decoded) return std::nullopt;
    return out;
}

std::optional<Data> AmrCodec::decodeAfterHeader(const Data& file, std::size_t headerBytes) {
    Data out;
    const bool decoded = decodeFrames(
        file,
        [&](std::size_t frames) {
            // For a 44-byte header and two frames this reserves 44 + 2 * 160 * 2 = 684 bytes.
            out.reserve(headerBytes + frames * kFrameSamples * 2);
            out.resize(headerBytes);
        },
        [&](std::array<std::int16_t, kFrameSamples>& samples) {
            // Swaps in place, 0x1234 becoming 0x3412; the block is overwritten by the next decode,
            // so changing it does no harm.
            if constexpr (std::endian::native == std::endian::big) {
                for (std::int16_t& sample : samples)
                    sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(sample) << 8 |
                                                       static_cast<std::uint16_t>(sample) >> 8);
            }
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
            out.insert(out.end(), bytes, bytes + sizeof samples);
        });
    if (!decoded) return std::nullopt;
    return out;
}

}  // namespace sys
