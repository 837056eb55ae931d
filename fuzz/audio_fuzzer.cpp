// Recorded and received audio files (WAV and CAF, told apart by their first bytes): reading
// gives samples or none, and samples read survive writing and reading again unchanged.
#include "fuzz/FuzzCheck.h"
#include "platform/media/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pcm = sys::AudioFile::decode(sys::Data(data, data + size));
    if (!pcm) return 0;
    for (const sys::Data& encoded :
         {sys::AudioFile::encodeWav(*pcm), sys::AudioFile::encodeCaf(*pcm)}) {
        const auto again = sys::AudioFile::decode(encoded);
        FUZZ_CHECK(again);
        FUZZ_CHECK(again->samples == pcm->samples);
        FUZZ_CHECK(again->channels == pcm->channels && again->sampleRate == pcm->sampleRate);
    }
    return 0;
}
