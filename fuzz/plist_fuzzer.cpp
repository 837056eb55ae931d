// Property-list files in either format (the seeds hold both): reading gives a value or an error,
// and every value read can be written back in both formats and reads back the same. A file the
// app reads is then never one it cannot save again.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sys::Data bytes(data, data + size);
    const auto value = sys::Plist::decode(bytes);
    if (!value) return 0;
    for (const auto format : {sys::Plist::Format::Binary, sys::Plist::Format::Xml}) {
        std::string error;
        const auto encoded = sys::Plist::encode(*value, format, &error);
        if (!encoded) std::fprintf(stderr, "cannot write back: %s\n", error.c_str());
        FUZZ_CHECK(encoded);
        const auto again = sys::Plist::decode(*encoded, &error);
        if (!again) std::fprintf(stderr, "cannot read back: %s\n", error.c_str());
        FUZZ_CHECK(again);
        FUZZ_CHECK(fuzz::sameValue(*value, *again, {format == sys::Plist::Format::Xml}));
    }
    return 0;
}
