// Downloaded clips (AMR-NB files, bare or in a 3GP file): conversion to WAV gives a WAV file,
// the input itself or none, and never reads past the bytes.
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "summon/voice/AmrWavConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sys::Data bytes(data, data + size);
    (void)amr_unwrap_3gp(bytes);
    const auto wav = amr_decode_to_wav(bytes);
    if (wav && wav->size() >= 48 && std::memcmp(wav->data(), "RIFF", 4) == 0) {
        FUZZ_CHECK((wav->size() - 48) % 2 == 0);
    }
    (void)caf_data_offset(bytes);
    return 0;
}
