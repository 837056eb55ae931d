#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/media/PcmBuffer.h"

namespace sys {

// The two linear-PCM container formats the device records into and plays from: WAV (RIFF,
// little-endian) and CAF (Core Audio Format, big-endian fields). Readers check every size and
// offset against the bytes present; anything they cannot make sense of gives none.
class AudioFile {
public:
    AudioFile() = delete;

    // WAV or CAF bytes (told apart by their first four bytes) holding integer PCM of 8 or 16
    // bits, 1 or 2 channels. None for anything else, with the reason in `error` when asked.
    static std::optional<PcmBuffer> decode(const Data& bytes, std::string* error = nullptr);

    // A canonical 44-byte-header WAV file.
    static Data encodeWav(const PcmBuffer& pcm);

    // A CAF file with the chunks "desc", "free" and "data" in this order: the layout a
    // recording has. The "data" chunk starts with its 4-byte edit count.
    static Data encodeCaf(const PcmBuffer& pcm);
};

}  // namespace sys
