/*
 * Swaps emoticons and their bracketed codes in a text, both ways from a single table. Each
 * conversion copies its input and runs one replaceAll per row on that copy, so the caller's text
 * stays as it was. The table is constant, so calls share no changing state.
 */
#include "chat/ConvertToCommonEmoticonsHelper.h"

#include <array>

namespace {

using Emoticon = ConvertToCommonEmoticonsHelper::Emoticon;

// The size must equal the number of rows: a larger one would add rows of empty views, and
// replaceAll never ends on an empty `from`.
constexpr std::array<Emoticon, 35> kTable{{
    {"\U0001F60A", "[):]"},  {"\U0001F603", "[:D]"},  {"\U0001F609", "[;)]"},
    {"\U0001F62E", "[:-o]"}, {"\U0001F60B", "[:p]"},  {"\U0001F60E", "[(H)]"},
    {"\U0001F621", "[:@]"},  {"\U0001F616", "[:s]"},  {"\U0001F633", "[:$]"},
    {"\U0001F61E", "[:(]"},  {"\U0001F62D", "[:'(]"}, {"\U0001F610", "[:|]"},
    {"\U0001F607", "[(a)]"}, {"\U0001F62C", "[8o|]"}, {"\U0001F606", "[8-|]"},
    {"\U0001F631", "[+o(]"}, {"\U0001F385", "[<o)]"}, {"\U0001F634", "[|-)]"},
    {"\U0001F615", "[*-)]"}, {"\U0001F637", "[:-#]"}, {"\U0001F62F", "[:-*]"},
    {"\U0001F60F", "[^o)]"}, {"\U0001F611", "[8-)]"}, {"\U0001F496", "[(|)]"},
    {"\U0001F494", "[(u)]"}, {"\U0001F319", "[(S)]"}, {"\U0001F31F", "[(*)]"},
    {"\U0001F31E", "[(#)]"}, {"\U0001F308", "[(R)]"}, {"\U0001F61A", "[(})]"},
    {"\U0001F60D", "[({)]"}, {"\U0001F48B", "[(k)]"}, {"\U0001F339", "[(F)]"},
    {"\U0001F342", "[(W)]"}, {"\U0001F44D", "[(D)]"},
}};

// Literal, byte by byte: UTF-8 matches exactly where the UTF-16 units would.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so that text is never scanned again: a 4-byte
    // emoji at 0 replaced by the 5-byte "[:-o]" continues at 5.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::span<const Emoticon> ConvertToCommonEmoticonsHelper::table() {
    return kTable;
}

std::string ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(std::string_view text) {
    std::string result(text);
    for (const Emoticon& row : kTable) replaceAll(result, row.emoji, row.code);
    return result;
}

std::string ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(std::string_view text) {
    std::string result(text);
    for (const Emoticon& row : kTable) replaceAll(result, row.code, row.emoji);
    return result;
}
