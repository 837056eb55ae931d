/*
 * Decodes UTF-8 one code point at a time and stops at the first one outside the accepted range.
 */
#include "ui/NSString_Valid.h"

#include <unicode/utf8.h>

bool isChinese(std::string_view text) {
    if (text.empty()) return false;
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        // U8_NEXT yields a negative value for malformed bytes, so the lower bound rejects broken
        // UTF-8 as well.
        if (c < 0x4E00 || c > 0x9FA5) return false;
    }
    return true;
}
