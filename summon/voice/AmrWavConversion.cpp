/*
 * Converts recorded PCM to AMR, and AMR to WAV. Encoding finds the samples with caf_data_offset,
 * brings them to 16-bit mono in wav_read_pcm and passes them to the codec. Decoding first makes
 * sure of the AMR file magic, unwrapping a 3gp container where needed, then decodes behind a gap
 * that wav_write_header fills. Input that cannot be used gives nullopt, but AMR data the codec
 * fails to decode is handed back as it is.
 */
#include "summon/voice/AmrWavConversion.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/media/AmrCodec.h"

namespace {

using sys::AmrCodec;

constexpr std::string_view kAmrMagic = AmrCodec::kFileMagic;
constexpr std::size_t kFrameSamples = AmrCodec::kFrameSamples;
// 12 bytes of RIFF and WAVE, 8 of the format chunk's head, 20 of its body and 8 of the data
// chunk's head.
constexpr std::size_t kWavHeaderBytes = 48;

bool startsWith(const sys::Data& data, std::string_view prefix) {
    return data.size() >= prefix.size() &&
           std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

// Big-endian reads; the caller has checked that the bytes are there.
std::uint32_t be32(const sys::Data& data, std::size_t at) {
    // Widened before the shift, because a byte of 128 or more moved up by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(data[at]) << 24 |
           static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

std::uint64_t be64(const sys::Data& data, std::size_t at) {
    return static_cast<std::uint64_t>(be32(data, at)) << 32 | be32(data, at + 4);
}

// The whole frames of samples in `in` (channels x bits / 8 bytes each) as 16-bit mono: two
// channels are averaged; 8-bit samples are unsigned around 128, their first channel taken.
std::vector<std::int16_t> wav_read_pcm(const std::uint8_t* in, std::size_t length, int channels,
                                       int bits) {
    const std::size_t sampleBytes = static_cast<std::size_t>(channels * bits / 8);
    // Dividing first drops an unfinished last frame: two and a half frames of input give two. The
    // caller admits only 1 or 2 channels and 8 or 16 bits, so sampleBytes is not zero.
    const std::size_t count = length / (sampleBytes * kFrameSamples) * kFrameSamples;
    std::vector<std::int16_t> out(count);
    if (count == 0) return out;
    // The samples are stored low byte first, so they can be copied whole only where memory has the
    // same order; elsewhere the loop below assembles them.
    if constexpr (std::endian::native == std::endian::little) {
        if (bits == 16 && channels == 1) {
            std::memcpy(out.data(), in, count * sizeof(std::int16_t));
            return out;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = in + i * sampleBytes;
        if (bits == 16) {
            const auto first = static_cast<std::int16_t>(s[0] | s[1] << 8);
            if (channels == 1) {
                out[i] = first;
            } else {
                const auto second = static_cast<std::int16_t>(s[2] | s[3] << 8);
                // The sum is an int, so two samples of 32767 add up to 65534 without overflow and
                // average to 32767.
                out[i] = static_cast<std::int16_t>((first + second) / 2);
            }
        } else {
            // 0 becomes -16384, 128 becomes 0 and 255 becomes 16256.
            out[i] = static_cast<std::int16_t>((s[0] - 128) * 128);
        }
    }
    return out;
}

void putLe(sys::Data& out, std::size_t at, std::uint32_t value, int size) {
    // Low byte first: 8000 is 0x1F40 and is written as 40 1F 00 00.
    for (int i = 0; i < size; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the 48-byte header of a WAV file of 16-bit mono samples at 8000 Hz in front of the
// samples that follow it in `wav`.
void wav_write_header(sys::Data& wav) {
    // The buffer must already hold the header's room, or this subtraction would wrap around.
    const auto dataBytes = static_cast<std::uint32_t>(wav.size() - kWavHeaderBytes);
    std::memcpy(wav.data(), "RIFF", 4);
    // The file's size without its first 8 bytes: 320 bytes of samples make a file of 368 and a
    // value of 360.
    putLe(wav, 4, 40 + dataBytes, 4);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    putLe(wav, 16, 20, 4);
    putLe(wav, 20, 1, 2);      // PCM
    putLe(wav, 22, 1, 2);      // channels
    putLe(wav, 24, 8000, 4);   // samples a second
    putLe(wav, 28, 16000, 4);  // bytes a second
    putLe(wav, 32, 2, 2);      // block alignment
    putLe(wav, 34, 16, 2);     // bits a sample
    putLe(wav, 36, 0, 4);      // extension size and padding
    std::memcpy(wav.data() + 40, "data", 4);
    putLe(wav, 44, dataBytes, 4);
}

}  // namespace

int amr_frame_size(std::uint8_t header) {
    return AmrCodec::frameSize(header);
}

sys::Data amr_unwrap_3gp(const sys::Data& data) {
    const auto notWrapped = [&] {
        sys::Log::write("not android 3gp");
        return data;
    };
    // The minimum of 50 bytes covers the fixed reads at the start and keeps data.size() - 8 below
    // from wrapping.
    if (data.size() < 50 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return notWrapped();
    const std::uint32_t firstBox = be32(data, 0);
    if (firstBox < 16) return notWrapped();
    // The first box's length rounded down to a multiple of four: 28 stays 28, and 30 also gives
    // 28. The next check makes sure that the second box's 8-byte head lies within the data.
    const std::size_t second = 16 + (firstBox - 16) / 4 * std::size_t{4};
    if (second > data.size() - 8) return notWrapped();
    const std::uint32_t secondBox = be32(data, second);
    if (secondBox < 8) return notWrapped();
    const std::size_t payload = second + 8;
    // A box that claims more than is left is cut to the bytes present.
    const std::size_t length = std::min<std::size_t>(secondBox - 8, data.size() - payload);
    // The magic is put in front of the payload so that the result passes as an AMR file. The
    // frames themselves are not checked here.
    sys::Data out(kAmrMagic.begin(), kAmrMagic.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(payload),
               data.begin() + static_cast<std::ptrdiff_t>(payload + length));
    return out;
}

// Data without the "caff" mark counts as bare samples, hence offset 0; nullopt means a CAF file
// whose chunks do not fit. The chunks must come as desc, free, data: a desc of 32 bytes starts at
// 8, its body at 20, and free is expected at 52.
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
        // Compared with what is left instead of adding to the offset, so a huge 64-bit size cannot
        // wrap around. The data chunk returns before this, and its samples are read to the end of
        // the input.
        if (size > data.size() - at) return std::nullopt;
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

std::optional<sys::Data> wav_encode_to_amr(const sys::Data& data, int channels, int bitsPerSample) {
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16))
        return std::nullopt;
    const std::optional<std::size_t> offset = caf_data_offset(data);
    // An offset at the very end means there are no samples to encode.
    if (!offset || *offset >= data.size()) return std::nullopt;
    return AmrCodec::encode(
        wav_read_pcm(data.data() + *offset, data.size() - *offset, channels, bitsPerSample));
}

std::optional<sys::Data> amr_decode_to_wav(const sys::Data& input) {
    if (input.empty()) return std::nullopt;
    const sys::Data unwrapped = AmrCodec::hasFileMagic(input) ? sys::Data{} : amr_unwrap_3gp(input);
    // Refers to one of the two buffers without copying it. If the input was not a container
    // either, amr_unwrap_3gp returned it unchanged and the magic check below rejects it.
    const sys::Data& data = unwrapped.empty() ? input : unwrapped;
    if (!AmrCodec::hasFileMagic(data)) return std::nullopt;

    // The samples are decoded straight behind the room for the header, which goes in last.
    std::optional<sys::Data> wav = AmrCodec::decodeAfterHeader(data, kWavHeaderBytes);
    // The caller then gets AMR bytes, so a result with a value is not necessarily a WAV file.
    if (!wav) return data;
    sys::Log::write("frame = " +
                    std::to_string((wav->size() - kWavHeaderBytes) / 2 / kFrameSamples));
    // Written last because its size fields depend on how many samples were decoded.
    wav_write_header(*wav);
    return wav;
}
