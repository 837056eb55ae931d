// Form bodies and queries the demo service reads from its clients: parsing gives pairs or a
// refusal (ApiError), nothing else.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/FormParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    demoservice::FormParams params;
    try {
        params.addUrlEncoded(fuzz::textOf(data, size));
    } catch (const demoservice::ApiError&) {
        return 0;
    }
    for (const auto& [key, value] : params.plain()) {
        FUZZ_CHECK(params.find(key) == value);
        (void)params.list(key);
        (void)params.dictionary(key);
    }
    return 0;
}
