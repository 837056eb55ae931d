// JSON replies: decoding never fails badly, and what decodes encodes back to the same value.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = sys::Json::decode(fuzz::textOf(data, size));
    if (!value) return 0;
    const std::string text = sys::Json::encode(*value);
    const auto again = sys::Json::decode(text);
    FUZZ_CHECK(again);
    FUZZ_CHECK(fuzz::sameValue(*value, *again));
    return 0;
}
