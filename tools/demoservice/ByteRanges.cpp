/*
 * Decides how a Range header is answered for a reply of a given size. answerRange splits the list
 * at its commas, rangeOf turns each element into a first byte and a length, and number reads the
 * digits. One malformed element makes the whole header ignored, while one past the end is only
 * left out.
 */
#include "tools/demoservice/ByteRanges.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "tools/demoservice/RequestHead.h"

namespace demoservice {
namespace {

// Plain digits; none for anything else or a number too large for the machine.
std::optional<std::size_t> number(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// One "first-last", "first-" or "-suffix": the part it asks of `size` bytes, an empty optional
// inside when it lies past the end; none when it is no range.
std::optional<std::optional<ByteRange>> rangeOf(std::string_view spec, std::size_t size) {
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    if (from.empty()) {
        const auto suffix = number(to);
        if (!suffix) return std::nullopt;
        if (*suffix == 0 || size == 0) return std::optional<ByteRange>();
        // A suffix longer than the file takes all of it: "-500" of 200 bytes is 200 bytes from 0.
        const std::size_t length = std::min(*suffix, size);
        return std::optional<ByteRange>(ByteRange{size - length, length});
    }
    const auto first = number(from);
    // An open end means the last byte; an empty file takes 0 here, as size - 1 would wrap round.
    const auto last =
        to.empty() ? std::optional<std::size_t>(size == 0 ? 0 : size - 1) : number(to);
    if (!first || !last || (!to.empty() && *last < *first)) return std::nullopt;
    if (*first >= size) return std::optional<ByteRange>();
    // The end is inclusive and cut to the file: "90-200" of 100 bytes is 10 bytes from 90.
    return std::optional<ByteRange>(ByteRange{*first, std::min(*last, size - 1) - *first + 1});
}

}  // namespace

RangeAnswer answerRange(std::string_view header, std::size_t size) {
    const RangeAnswer whole;
    constexpr std::string_view kUnit = "bytes=";
    header = trimmed(header);
    if (header.size() < kUnit.size() ||
        !equalsIgnoringCase(header.substr(0, kUnit.size()), kUnit)) {
        return whole;
    }
    const std::string_view list = header.substr(kUnit.size());
    RangeAnswer answer{RangeAnswer::Kind::Parts, {}};
    std::size_t specs = 0;
    // Without a further comma, `comma` is the list's size and `start` goes one past it, which ends
    // the loop.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view spec = trimmed(list.substr(start, comma - start));
        start = comma + 1;
        if (spec.empty()) continue;  // a list may have empty elements
        // Counts the elements past the end too, so they cannot stretch the list.
        if (++specs > kMaxRangeParts) return whole;
        const auto range = rangeOf(spec, size);
        if (!range) return whole;
        if (*range) answer.parts.push_back(**range);
    }
    if (specs == 0) return whole;
    if (answer.parts.empty()) return {RangeAnswer::Kind::Unsatisfiable, {}};
    // Sorted in a copy, since the parts go out in the order asked.
    std::vector<ByteRange> sorted = answer.parts;
    std::ranges::sort(sorted, {}, &ByteRange::first);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        // Parts that touch are kept: "0-4,5-9" passes, "0-5,5-9" shares byte 5 and gets the whole
        // file.
        if (sorted[i].first < sorted[i - 1].first + sorted[i - 1].length) return whole;
    }
    return answer;
}

}  // namespace demoservice
