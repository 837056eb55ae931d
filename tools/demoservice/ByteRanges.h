#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace demoservice {

// One part of a file a Range header asks for: `length` bytes from `first`.
struct ByteRange {
    std::size_t first = 0;
    std::size_t length = 0;
    bool operator==(const ByteRange&) const = default;
};

// How a reply of `size` bytes answers a Range header ("bytes=0-9", "bytes=-500, 1000-").
struct RangeAnswer {
    enum class Kind {
        Whole,          // 200: no range, one that cannot be read, or one not worth its parts
        Parts,          // 206: `parts`, in the order asked
        Unsatisfiable,  // 416: no part lies within the file
    };
    Kind kind = Kind::Whole;
    std::vector<ByteRange> parts;
};

// A few parts that do not overlap are answered as asked, so what is sent never exceeds the
// file. Parts that overlap, or more than kMaxRangeParts of them, are answered with the whole
// file: a short head asking for the same bytes again and again would make the reply as large as
// it likes. A header that is no list of byte ranges is ignored, as HTTP lets a server do.
inline constexpr std::size_t kMaxRangeParts = 16;
RangeAnswer answerRange(std::string_view header, std::size_t size);

}  // namespace demoservice
