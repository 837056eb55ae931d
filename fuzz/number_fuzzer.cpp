// Numbers read from texts (stored settings, replies, key-value setting): any text reads as some
// number, and the texts the app writes for numbers read back as the same numbers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/TextNumbers.h"
#include "ui/LibUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    (void)sys::TextNumbers::integerValue(text);
    (void)sys::TextNumbers::doubleValue(text);
    (void)sys::TextNumbers::floatValue(text);
    (void)sys::TextNumbers::boolValue(text);
    (void)LibUtil::hex2Int(text);

    FuzzedDataProvider input(data, size);
    const auto integer = input.ConsumeIntegral<std::int64_t>();
    FUZZ_CHECK(sys::TextNumbers::integerValue(std::to_string(integer)) == integer);
    FUZZ_CHECK(sys::TextNumbers::integerValue(sys::Value(integer).numberText()) == integer);
    const double real = input.ConsumeFloatingPoint<double>();
    if (std::isfinite(real)) {
        FUZZ_CHECK(sys::TextNumbers::doubleValue(sys::shortestDoubleText(real)) == real);
        FUZZ_CHECK(sys::TextNumbers::doubleValue(sys::Value(real).numberText()) == real);
    }
    return 0;
}
