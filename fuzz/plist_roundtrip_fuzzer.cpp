// Values the app may store: whatever Plist accepts to write reads back the same, in both formats.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Plist.h"

namespace {

// A value drawn from the fuzzer's bytes, nested at most `depth` more levels.
sys::Value drawValue(FuzzedDataProvider& input, int depth) {
    // At depth 0 the range shrinks to 0 to 7, which leaves out the array and the dictionary, so
    // the recursion must end. Starting from 6, containers nest at most six deep.
    switch (input.ConsumeIntegralInRange<int>(0, depth > 0 ? 9 : 7)) {
        case 0:
            return sys::Value(input.ConsumeBool());
        case 1:
            return sys::Value(input.ConsumeIntegral<std::int64_t>());
        case 2:
            return sys::Value(input.ConsumeFloatingPoint<double>());
        case 3:
            return sys::Value(input.ConsumeRandomLengthString(64));
        case 4: {
            // The length is only an upper bound: ConsumeBytes gives fewer bytes when the input
            // runs out.
            const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
            return sys::Value(input.ConsumeBytes<std::uint8_t>(length));
        }
        case 5:
            // These dates stay within a bounded range; case 7 draws from the whole finite range of
            // double, so dates that encode refuses come up as well.
            return sys::Value(sys::Date{input.ConsumeFloatingPointInRange<double>(-3e9, 4e9)});
        case 6:
            return input.ConsumeBool() ? sys::Value::null() : sys::Value();
        case 7:
            return sys::Value(sys::Date{input.ConsumeFloatingPoint<double>()});
        case 8: {
            auto array = std::make_shared<sys::Array>();
            const auto count = input.ConsumeIntegralInRange<int>(0, 8);
            for (int i = 0; i < count; ++i) array->push_back(drawValue(input, depth - 1));
            return sys::Value(array);
        }
        default: {
            auto dictionary = std::make_shared<sys::Dictionary>();
            const auto count = input.ConsumeIntegralInRange<int>(0, 8);
            for (int i = 0; i < count; ++i) {
                dictionary->set(input.ConsumeRandomLengthString(16), drawValue(input, depth - 1));
            }
            return sys::Value(dictionary);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // An empty input still builds a value: an exhausted provider answers with the lowest number of
    // a range, so case 0 gives false.
    const sys::Value value = drawValue(input, 6);
    for (const auto format : {sys::Plist::Format::Binary, sys::Plist::Format::Xml}) {
        const auto encoded = sys::Plist::encode(value, format);
        // A refusal skips this format only; the other one is still tried with the same value.
        if (!encoded) continue;  // refused whole: null, NUL or non-UTF-8 text, dates out of range
        std::string error;
        const auto again = sys::Plist::decode(*encoded, &error);
        if (!again) std::fprintf(stderr, "written but not read back: %s\n", error.c_str());
        FUZZ_CHECK(again);
        // The flag is true for XML only, so the two formats are compared under different settings.
        FUZZ_CHECK(fuzz::sameValue(value, *again, {format == sys::Plist::Format::Xml}));
    }
    return 0;
}
