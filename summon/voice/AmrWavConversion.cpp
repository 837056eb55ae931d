#include "summon/voice/AmrWavConversion.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/foundation/Log.h"

namespace {

constexpr std::string_view kAmrMagic = "#!AMR\n";
constexpr std::size_t kFrameSamples = 160;  // 20 ms at 8000 Hz
constexpr std::size_t kMaxFrameBytes = 32;
constexpr std::size_t kWavHeaderBytes = 48;

bool startsWith(const sys::Data& data, std::string_view prefix) {
    return data.size() >= prefix.size() &&
           std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

// Big-endian reads; the caller has checked that the bytes are there.
std::uint32_t be32(const sys::Data& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) << 24 |
           static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

std::uint64_t be64(const sys::Data& data, std::size_t at) {
    return static_cast<std::uint64_t>(be32(data, at)) << 32 | be32(data, at + 4);
}

int amr_round(double x) {
    return static_cast<int>(x + 0.5);
}

// Frame bytes per mode, from the bit rates of modes 0 to 7 at 50 frames a second.
constexpr std::array<int, 8> kModeRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// The 160 samples of one frame as 16-bit mono from `in` (channels x bits / 8 x 160 bytes).
void wav_read_pcm_frame(short* out, const std::uint8_t* in, int channels, int bits) {
    if constexpr (std::endian::native == std::endian::little) {
        if (bits == 16 && channels == 1) {
            std::memcpy(out, in, kFrameSamples * sizeof(short));
            return;
        }
    }
    for (std::size_t i = 0; i < kFrameSamples; ++i) {
        if (bits == 16) {
            const std::uint8_t* s = in + i * 2 * static_cast<std::size_t>(channels);
            const auto first = static_cast<std::int16_t>(s[0] | s[1] << 8);
            if (channels == 1) {
                out[i] = first;
            } else {
                const auto second = static_cast<std::int16_t>(s[2] | s[3] << 8);
                out[i] = static_cast<short>((first + second) / 2);
            }
        } else {
            // 8-bit samples are unsigned around 128; the first channel only.
            out[i] = static_cast<short>((in[i * static_cast<std::size_t>(channels)] - 128) * 128);
        }
    }
}

sys::Data pcm_encode_to_amr(const std::uint8_t* pcm, std::size_t length, int channels, int bits) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8) * kFrameSamples;
    sys::Data out(kAmrMagic.begin(), kAmrMagic.end());
    out.reserve(kAmrMagic.size() + length / frameBytes * kMaxFrameBytes);
    void* encoder = Encoder_Interface_init(0);
    std::array<short, kFrameSamples> speech{};
    std::array<unsigned char, kMaxFrameBytes> frame{};
    for (std::size_t at = 0; length - at >= frameBytes; at += frameBytes) {
        wav_read_pcm_frame(speech.data(), pcm + at, channels, bits);
        const int written =
            Encoder_Interface_Encode(encoder, MR122, speech.data(), frame.data(), 0);
        if (written > 0) out.insert(out.end(), frame.begin(), frame.begin() + written);
    }
    Encoder_Interface_exit(encoder);
    return out;
}

void putLe(sys::Data& out, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header of a WAV file of `frames` decoded frames (16-bit mono at 8000 Hz).
void wav_write_header(sys::Data& out, std::size_t frames) {
    const auto dataBytes = static_cast<std::uint32_t>(frames * kFrameSamples * 2);
    std::memcpy(out.data(), "RIFF", 4);
    putLe(out, 4, 40 + dataBytes, 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    putLe(out, 16, 20, 4);
    putLe(out, 20, 1, 2);      // PCM
    putLe(out, 22, 1, 2);      // channels
    putLe(out, 24, 8000, 4);   // samples a second
    putLe(out, 28, 16000, 4);  // bytes a second
    putLe(out, 32, 2, 2);      // block alignment
    putLe(out, 34, 16, 2);     // bits a sample
    putLe(out, 36, 0, 4);      // extension size and padding
    std::memcpy(out.data() + 40, "data", 4);
    putLe(out, 44, dataBytes, 4);
}

struct FrameRef {
    std::uint8_t header = 0;
    std::size_t length = 0;
};

// The first frame at `at`: taken when it is longer than its header and lies within the data.
std::size_t amr_read_first_frame(const sys::Data& data, std::size_t at, std::uint8_t* frame,
                                 FrameRef& ref) {
    if (at >= data.size()) return 0;
    ref.header = data[at];
    ref.length = static_cast<std::size_t>(amr_frame_size(ref.header));
    if (ref.length <= 1 || ref.length > data.size() - at) return 0;
    std::memcpy(frame, data.data() + at, ref.length);
    return ref.length;
}

// The next frame with the reference header byte from `at` on; answers the bytes consumed
// (skipped bytes included), 0 when no whole frame is left.
std::size_t amr_read_next_frame(const sys::Data& data, std::size_t at, std::uint8_t* frame,
                                const FrameRef& ref) {
    const std::uint8_t* begin = data.data() + at;
    const std::uint8_t* end = data.data() + data.size();
    const auto* found = static_cast<const std::uint8_t*>(
        std::memchr(begin, ref.header, static_cast<std::size_t>(end - begin)));
    if (!found || ref.length > static_cast<std::size_t>(end - found)) return 0;
    std::memcpy(frame, found, ref.length);
    return static_cast<std::size_t>(found - begin) + ref.length;
}

}  // namespace

int amr_frame_size(std::uint8_t header) {
    const int mode = (header & 0x78) >> 3;
    if (mode < static_cast<int>(kModeRates.size())) {
        return amr_round(amr_round(kModeRates[static_cast<std::size_t>(mode)] / 50.0 / 8.0) + 0.5);
    }
    return mode == 8 ? 6 : 1;
}

sys::Data amr_unwrap_3gp(const sys::Data& data) {
    const auto notWrapped = [&] {
        sys::Log::write("not android 3gp");
        return data;
    };
    if (data.size() < 50 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return notWrapped();
    const std::uint32_t firstBox = be32(data, 0);
    if (firstBox < 16) return notWrapped();
    const std::size_t second = 16 + (firstBox - 16) / 4 * std::size_t{4};
    if (second > data.size() - 8) return notWrapped();
    const std::uint32_t secondBox = be32(data, second);
    if (secondBox < 8) return notWrapped();
    const std::size_t payload = second + 8;
    const std::size_t length = std::min<std::size_t>(secondBox - 8, data.size() - payload);
    sys::Data out(kAmrMagic.begin(), kAmrMagic.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(payload),
               data.begin() + static_cast<std::ptrdiff_t>(payload + length));
    return out;
}

std::optional<std::size_t> caf_data_offset(const sys::Data& data) {
    if (!startsWith(data, "caff")) return 0;
    std::size_t at = 8;  // type, version, flags
    for (const char* type : {"desc", "free", "data"}) {
        if (data.size() < at + 12 || std::memcmp(data.data() + at, type, 4) != 0)
            return std::nullopt;
        const std::uint64_t size = be64(data, at + 4);
        at += 12;
        if (size == 0) return std::nullopt;
        if (std::string_view(type) == "data") return at;
        if (size > data.size() - at) return std::nullopt;
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

std::optional<sys::Data> wav_encode_to_amr(const sys::Data& data, int channels, int bitsPerSample) {
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16))
        return std::nullopt;
    const std::optional<std::size_t> offset = caf_data_offset(data);
    if (!offset || *offset >= data.size()) return std::nullopt;
    return pcm_encode_to_amr(data.data() + *offset, data.size() - *offset, channels, bitsPerSample);
}

std::optional<sys::Data> amr_decode_to_wav(const sys::Data& input) {
    if (input.empty()) return std::nullopt;
    const sys::Data unwrapped = startsWith(input, kAmrMagic) ? sys::Data{} : amr_unwrap_3gp(input);
    const sys::Data& data = unwrapped.empty() ? input : unwrapped;
    if (!startsWith(data, kAmrMagic)) return std::nullopt;

    std::array<std::uint8_t, kMaxFrameBytes> frame{};
    FrameRef ref;
    std::size_t at = kAmrMagic.size();
    std::size_t consumed = amr_read_first_frame(data, at, frame.data(), ref);
    if (consumed == 0) return data;

    // Each frame gives 320 bytes of samples; a frame is at least 6 bytes long.
    sys::Data out(kWavHeaderBytes);
    out.reserve(kWavHeaderBytes + (data.size() - at) / ref.length * kFrameSamples * 2);
    void* decoder = Decoder_Interface_init();
    std::array<short, kFrameSamples> samples{};
    std::size_t frames = 0;
    while (consumed > 0) {
        Decoder_Interface_Decode(decoder, frame.data(), samples.data(), 0);
        const std::size_t start = out.size();
        out.resize(start + kFrameSamples * 2);
        for (std::size_t i = 0; i < kFrameSamples; ++i) {
            const auto word = static_cast<std::uint16_t>(samples[i]);
            out[start + 2 * i] = static_cast<std::uint8_t>(word & 0xFF);
            out[start + 2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        ++frames;
        at += consumed;
        frame.fill(0);
        samples.fill(0);
        consumed = amr_read_next_frame(data, at, frame.data(), ref);
    }
    Decoder_Interface_exit(decoder);
    sys::Log::write("frame = " + std::to_string(frames));
    wav_write_header(out, frames);
    return out;
}
