// Picture paths from the demo service's clients: the size suffix is cut off or the path is left
// whole, in time that grows with the path alone, and what remains has no size suffix left.
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tools/demoservice/PictureSizeSuffix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path = fuzz::textOf(data, size);
    const std::string_view bare = demoservice::withoutSizeSuffix(path);
    FUZZ_CHECK(path.starts_with(bare));
    if (bare.size() != path.size()) {
        FUZZ_CHECK(bare.ends_with(".png"));
        const std::string_view suffix = path.substr(bare.size());
        FUZZ_CHECK(suffix.size() > 2 && suffix.starts_with("-"));
        FUZZ_CHECK(suffix.size() <= 3 + 2 * demoservice::kMaxSizeDigits);
        FUZZ_CHECK(suffix.find_first_not_of("-wh0123456789") == std::string_view::npos);
    }
    FUZZ_CHECK(demoservice::withoutSizeSuffix(bare) == bare);
    return 0;
}
