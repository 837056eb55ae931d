#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

// AMR-NB speech, the form voice clips travel in: 16-bit mono samples at 8 kHz, coded in 20 ms
// frames, stored as "#!AMR\n" followed by the frames (the single-channel AMR storage format).
// The codec itself is opencore-amr; recordings are coded at 12.2 kbit/s (32-byte frames whose
// header byte is 0x3C).
class AmrCodec {
public:
    static constexpr std::string_view kFileMagic = "#!AMR\n";
    static constexpr int kSampleRate = 8000;
    static constexpr std::size_t kFrameSamples = 160;
    static constexpr std::size_t kMaxFrameBytes = 32;

    AmrCodec() = delete;

    // The length of a frame, header byte included, from its header byte: 13, 14, 16, 18, 20,
    // 21, 27 or 32 bytes for the speech modes, 6 for a comfort-noise frame, 1 for the others
    // (which end a clip).
    static int frameSize(std::uint8_t header);

    // Whether the data start with kFileMagic.
    static bool hasFileMagic(const Data& file);

    // Samples as an AMR file of 12.2 kbit/s frames; a final partial frame is dropped.
    static Data encode(std::span<const std::int16_t> samples);

    // The samples of an AMR file (160 for each frame decoded). Every frame is taken to have
    // the first frame's header byte: bytes between such frames are skipped. None when the data
    // do not start with the magic or hold no whole first frame of speech.
    static std::optional<std::vector<std::int16_t>> decode(const Data& file);
    // The same samples as 16-bit little-endian bytes, after `headerBytes` bytes left for the
    // caller's header: a file's samples in one buffer, reserved once and never cleared first.
    static std::optional<Data> decodeAfterHeader(const Data& file, std::size_t headerBytes);

private:
    // Decodes each frame into `frame` and hands it to `take`; false when there is no first
    // frame of speech. `frames` is told how many frames there can be at most first.
    template <class Reserve, class Take>
    static bool decodeFrames(const Data& file, Reserve&& frames, Take&& take);
};

}  // namespace sys
