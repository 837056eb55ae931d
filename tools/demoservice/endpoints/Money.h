#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demoservice {

// Amounts of money in fen (hundredths of a yuan), so that what is charged is what was asked.
namespace Money {

// The largest amount the service takes, far from where the arithmetic could overflow.
inline constexpr std::int64_t kMaxFen = 100'000 * 100;

// A plain decimal number of yuan ("12", "3.5", "3.96"): digits, then at most two decimals;
// none for anything else (signs, blanks, exponents, hexadecimal, "inf") or past kMaxFen.
std::optional<std::int64_t> fenOf(std::string_view yuan);

// Whether `yuan` is such a plain decimal number, only past kMaxFen.
bool isPastTheLargestAmount(std::string_view yuan);

// "4.0", "3.9", "3.96": at least one decimal, as the client writes amounts.
std::string yuanText(std::int64_t fen);

}  // namespace Money

}  // namespace demoservice
