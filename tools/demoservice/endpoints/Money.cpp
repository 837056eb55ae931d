/*
 * Converts yuan text to whole fen and back with integers alone, so no rounding creeps in. Both
 * public parsers share one capped parse, which keeps malformed text (none) apart from a number too
 * large (above kMaxFen).
 */
#include "tools/demoservice/endpoints/Money.h"

#include <cctype>

namespace demoservice::Money {

namespace {

// True for empty text too, so the caller tests emptiness itself. The cast matters because isdigit
// is undefined for negative chars.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The amount in fen, capped just past kMaxFen (enough to tell an amount that is too large).
std::optional<std::int64_t> cappedFen(std::string_view yuan) {
    const std::size_t point = yuan.find('.');
    const std::string_view whole = yuan.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : yuan.substr(point + 1);
    if (whole.empty() || !allDigits(whole) || !allDigits(decimals)) return std::nullopt;
    if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)) {
        return std::nullopt;
    }
    std::int64_t fen = 0;
    for (const char digit : whole) {
        // "12" runs 100, then 1000 + 200 = 1200. Stopping once past the cap keeps long digit rows
        // from overflowing.
        fen = fen * 10 + (digit - '0') * 100;
        if (fen > kMaxFen) return kMaxFen + 1;
    }
    if (!decimals.empty()) fen += (decimals[0] - '0') * 10;
    if (decimals.size() == 2) fen += decimals[1] - '0';
    return fen;
}

}  // namespace

std::optional<std::int64_t> fenOf(std::string_view yuan) {
    const auto fen = cappedFen(yuan);
    // Decimals are added after the loop's cap, so "100000.01" arrives here as 10000001 and is
    // refused.
    if (!fen || *fen > kMaxFen) return std::nullopt;
    return fen;
}

bool isPastTheLargestAmount(std::string_view yuan) {
    const auto fen = cappedFen(yuan);
    return fen && *fen > kMaxFen;
}

std::string yuanText(std::int64_t fen) {
    const std::string sign = fen < 0 ? "-" : "";
    if (fen < 0) fen = -fen;
    // 396 gives "3.96", 390 "3.9"; -50 needs the separate sign, as 50 / 100 is 0.
    std::string text = sign + std::to_string(fen / 100) + "." + std::to_string(fen % 100 / 10);
    if (fen % 10 != 0) text += std::to_string(fen % 10);
    return text;
}

}  // namespace demoservice::Money
