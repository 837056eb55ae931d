// Every bundle picture the client names resolves through Image::named. The names are collected
// from the sources when the test runs, so a new picture name is checked the day it is written:
// the literal arguments of Image::named (also both arms of a ?:), the constants such an argument
// names, and, for a name that reaches Image::named through a variable, the rules of
// variableSites() saying where its values come from. A variable call without a rule fails, and
// so does a rule whose call is gone.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Image.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

// A client folder left out of this list is not scanned, so its calls are neither counted nor
// checked. Rule scopes must lie inside these folders too, because rules search the same loaded
// sources.
constexpr std::array kClientFolders{"account",  "app",     "chat",  "feeds",  "goods", "homes",
                                    "platform", "rewards", "shell", "summon", "ui",    "wardrobe"};

// Where the names of one kind of variable come from.
struct Rule {
    enum class Kind { CallArgument, Match, Numbered };
    Kind kind;
    std::string text;  // the called function, a regex whose group 1 is a name, or a stem
    int number = 0;    // the argument's index, or the digits of a numbered name
    int first = 0;     // numbered names: the range
    int last = 0;
    // Compared whole with SourceFile::path, so it needs the folder and forward slashes, as in
    // "ui/StarView.cpp".
    std::string scope;   // the only file searched; empty: every source
    // addRuleNames puts it before each name it adds: "success.png" with "ProgressHUD.bundle/"
    // becomes "ProgressHUD.bundle/success.png".
    std::string prefix;  // put before what was found
};

// The literals (and constants) given as argument `index` of every call of `function`.
Rule argumentOf(std::string function, int index, std::string scope = {}, std::string prefix = {}) {
    return {Rule::Kind::CallArgument, std::move(function), index, 0, 0,
            std::move(scope),         std::move(prefix)};
}

// Group 1 of every match of `regex` in a line of code holding a string (comments left out).
Rule matchesOf(std::string regex, std::string scope = {}) {
    return {Rule::Kind::Match, std::move(regex), 0, 0, 0, std::move(scope), {}};
}

// stem + each number of first..last, zero-padded to `digits`.
Rule numbered(std::string stem, int digits, int first, int last) {
    return {Rule::Kind::Numbered, std::move(stem), digits, first, last, {}, {}};
}

// A call of Image::named whose argument (as written, spaces squeezed) is not a literal.
struct VariableSite {
    std::string file;
    std::string argument;
    std::vector<Rule> rules;
};

// When two entries have the same file and argument, the rules of both apply. List every source a
// variable draws on, since names from a source without a rule are not tested.
std::vector<VariableSite> variableSites() {
    // Gives VoiceSearchFeedback001 to VoiceSearchFeedback020: the width 3 pads 1 to 001 and 20 to
    // 020.
    const Rule feedbackLevels = numbered("VoiceSearchFeedback", 3, 1, 20);
    const std::string hudPrefix = "ProgressHUD.bundle/";
    // Shared by the two tab icon sites below. The pattern does not tell normal pictures from
    // selected ones, so each site is given all the icon names in that file.
    const Rule tabIcons = matchesOf(R"re("(icon_\w+)")re", "homes/HomeManagerView.cpp");
    // Matches a row of two strings such as {"Title", "icon_x"} and captures the second, which must
    // consist of word characters.
    const std::string panelRow = R"re(\{"[^"]*", "(\w+)"\})re";
    return {
        {"homes/SidePanelRow.cpp",
         "icon",
         {matchesOf(panelRow, "homes/MensHomeView.cpp"),
          matchesOf(panelRow, "homes/GoddessHomeView.cpp")}},
        {"homes/HomeIntroOverlay.cpp", "image", {argumentOf("HomeIntroOverlay::show", 0)}},
        {"platform/uikit/ImagePicker.cpp",
         "name",
         {matchesOf(R"re("(album_sample_\d)")re", "platform/uikit/ImagePicker.cpp"),
          argumentOf("demoPhoto", 0, "platform/uikit/ImagePicker.cpp")}},
        {"account/Constellation.cpp",
         "prefix + cid",
         {numbered("constellation_", 0, 1, 12), numbered("constellation_blue_", 0, 1, 12)}},
        {"account/LoginVCNib.cpp", "name", {argumentOf("picture", 1, "account/LoginVCNib.cpp")}},
        {"chat/SmsActionCell.h",
         "picture",
         {matchesOf(R"re("(Action\w+\.png)")re", "chat/SmsActionCell.cpp")}},
        {"chat/SmsGoodsCell.h",
         "picture",
         {matchesOf(R"re("(ActionGoods\w*)")re", "chat/SmsGoodsCell.h")}},
        {"chat/TVChatAudioBubbleView.cpp",
         "prefix + std::to_string(i)",
         {numbered("chat_sender_audio_playing_00", 0, 0, 3),
          numbered("chat_receiver_audio_playing_00", 0, 0, 3)}},
        {"chat/DXMessageToolBar.cpp",
         "image",
         {argumentOf("modeButton", 2, "chat/DXMessageToolBar.cpp")}},
        {"chat/DXChatBarMoreView.cpp",
         "entry.image",
         {matchesOf(R"re("(chatBar_\w+)")re", "chat/DXChatBarMoreView.cpp")}},
        {"chat/DXRecordView.cpp", "feedbackImage(1)", {feedbackLevels}},
        {"chat/DXRecordView.cpp", "imageNameForLevel(level)", {feedbackLevels}},
        {"rewards/AwardPayCell.cpp",
         "method->photo()",
         {argumentOf("methodRow", 2, "rewards/AwardPayVC.cpp")}},
        {"summon/voice/QYRecordView.cpp", "name", {feedbackLevels}},
        {"goods/catalogue/GoodsCategoryView.cpp",
         "numbered(format, number)",
         {numbered("item_goods_", 0, 1, 5), numbered("item_goods_sel_", 0, 1, 5)}},
        {"homes/HomeManagerView.cpp", "kTabIcons[i].normal", {tabIcons}},
        {"homes/HomeManagerView.cpp",
         "selected ? kTabIcons[p].selected : kTabIcons[p].normal",
         {tabIcons}},
        {"summon/CallManager.cpp",
         R"("icon_vadu_0" + std::to_string(i))",
         {numbered("icon_vadu_0", 0, 1, 2)}},
        {"summon/voice/QYVoiceAnimationView.cpp",
         "staticImageName_",
         {argumentOf("setStaticImageName", 0), argumentOf("QYVoiceAnimationView", 2)}},
        {"summon/voice/QYVoiceAnimationView.cpp",
         "name",
         {argumentOf("setAnimationImageNames", 0), argumentOf("QYVoiceAnimationView", 1)}},
        {"wardrobe/DressRoomGoodsDisplayVC.cpp",
         "name",
         {argumentOf("introImage", 0, "wardrobe/DressRoomGoodsDisplayVC.cpp")}},
        {"wardrobe/DressRoomHeaderView.cpp",
         "placeholder",
         {argumentOf("fill", 3, "wardrobe/DressRoomHeaderView.cpp")}},
        {"rewards/ShareView.cpp",
         "target.icon",
         {matchesOf(R"re("(share_\w+)")re", "rewards/ShareView.cpp")}},
        {"rewards/CoinAnimationView.cpp", "face", {numbered("icon_coin_", 0, 1, 2)}},
        {"rewards/ShareVC.cpp",
         "picture",
         {matchesOf(R"re(\{"(share_\w+)", ")re", "rewards/ShareVC.cpp")}},
        {"ui/EGORefreshTableHeaderView.cpp",
         "imageName",
         {argumentOf("makeIndicator", 1, "ui/EGORefreshTableHeaderView.cpp")}},
        {"ui/TNActionSheet.cpp", "name", {argumentOf("stretchable", 0, "ui/TNActionSheet.cpp")}},
        {"ui/UIViewController_BarButtonItem.cpp",
         "*name",
         {argumentOf("setBarButtonWithNormalImg", 1), argumentOf("setBarButtonWithNormalImg", 2),
          argumentOf("setBarButtonWithNormalImg", 3),
          argumentOf("setRightBarButtonWithNormalImg", 1),
          argumentOf("setRightBarButtonWithNormalImg", 2)}},
        {"homes/ToolsCell.cpp",
         "tool->icon()",
         {matchesOf(R"re("(icon_tools_\w+)")re", "homes/ToolsModelItem.cpp")}},
        {"ui/StarView.cpp",
         "starImageName(k)",
         {matchesOf(R"re("(icon_star_\w+)")re", "ui/StarView.cpp")}},
        {"ui/WSRotateView.cpp",
         "placeHolderImage_",
         {argumentOf("WSRotateView>", 3), argumentOf("setPlaceHolderImage", 0)}},
        // Pages are bundle names or web addresses; only literal ones can be checked here.
        {"ui/WSRotateView.cpp",
         "entry",
         {argumentOf("WSRotateView>", 2), argumentOf("setDataArray", 0)}},
        {"ui/WebImageView.cpp", "placeHolder", {argumentOf("setImageUrl", 1)}},
        {"wardrobe/SizeSlider.cpp",
         "range.thumbImage",
         {matchesOf(R"re("(circle_black_\w+)")re", "wardrobe/SizeSlider.h")}},
        {"ui/QYSegmentView.cpp", "model.icon", {matchesOf(R"re(\bicon\s*=\s*"([^"]*)")re")}},
        {"ui/QYSegmentView.cpp",
         "selected ? segments_[i]->icon_h : segments_[i]->icon",
         {matchesOf(R"re(\bicon(?:_h)?\s*=\s*"([^"]*)")re")}},
        {"ui/GlobalConfig.cpp",
         "imageName",
         {argumentOf("createImageViewWithFrame", 1), argumentOf("createButtonWithFrame", 1)}},
        {"platform/uikit/ProgressHUD.cpp",
         R"("ProgressHUD.bundle/" + std::string(fileName))",
         {argumentOf("bundleImage", 0, {}, hudPrefix),
          argumentOf("show", 1, "ui/LoadingHud_Add.cpp", hudPrefix),
          argumentOf("LoadingHud::show", 1, {}, hudPrefix)}},
    };
}

// The scan works on this cleaned text, so offsets and line counts in `code` need not agree with
// the file on disk.
struct SourceFile {
    std::string path;  // from the source root
    std::string code;  // comments blanked, character literals emptied
};

bool isIdentifierChar(char c) {
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The end of the string literal that opens at `open` (the index after its closing quote).
std::size_t endOfString(std::string_view text, std::size_t open) {
    // A backslash skips the character after it, so an escaped quote does not end the literal. For
    // "a\"b" opened at 0 the index goes 1, 2, 4, 5 and the result is 6.
    std::size_t i = open + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    // An unclosed literal, or a backslash as the last character, can carry the index past the end;
    // the result is then the text's size.
    return std::min(i + 1, text.size());
}

// Blanks comments, empties character literals and raw strings, keeps string literals.
std::string withoutComments(std::string_view text) {
    // One pass copies the text and consumes each comment or literal whole, so a quote inside a
    // comment or slashes inside a string do not start a new construct. Later parsers can then
    // count brackets and quotes without knowing about comments.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '/' && next == '/') {
            // Stops on the line break without consuming it. The next round copies it, which keeps
            // the following code on its own line for the searches that go line by line.
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && next == '*') {
            i = std::min(text.find("*/", i + 2), text.size() - 2) + 2;
            // The space keeps the words on either side of the comment from joining into one
            // identifier.
            out += ' ';
        } else if (c == 'R' && next == '"' && (i == 0 || !isIdentifierChar(text[i - 1]))) {
            const std::size_t paren = text.find('(', i);
            // The delimiter lies between the quote and the parenthesis: R"re( gives the closing
            // text )re".
            const std::string close = ")" + std::string(text.substr(i + 2, paren - i - 2)) + "\"";
            i = std::min(text.find(close, paren), text.size() - close.size()) + close.size();
            // An empty string stays behind so that a raw string still fills its place in an
            // argument list.
            out += "\"\"";
        } else if (c == '"') {
            const std::size_t end = endOfString(text, i);
            out.append(text.substr(i, end - i));
            i = end;
        } else if (c == '\'' && (i == 0 || !isIdentifierChar(text[i - 1]))) {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '\'') end += text[end] == '\\' ? 2 : 1;
            // Dropping the character matters when it is a quote, bracket or comma, which would
            // upset the bracket counting and the splitting of arguments.
            out += "' '";
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::vector<SourceFile> readSources(const fs::path& root) {
    std::vector<SourceFile> sources;
    for (const char* folder : kClientFolders) {
        // recursive_directory_iterator throws for a folder that does not exist, so an absent one
        // is passed over.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& path = entry.path();
            const std::string name = path.filename().string();
            // Test files are left out because their sample calls and rule texts are not requests
            // by the client. This file would otherwise find its own strings.
            if (!entry.is_regular_file() || name.ends_with("_test.cpp")) continue;
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // generic_string gives forward slashes on every platform, which the paths in
            // variableSites() rely on.
            sources.push_back(
                {fs::relative(path, root).generic_string(), withoutComments(text.str())});
        }
    }
    return sources;
}

// The text between the parenthesis at `open` and its partner.
std::string_view parenthesised(std::string_view code, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == '"') {
            // Lands on the closing quote, and the loop's own increment then steps past it.
            // Brackets inside a string are thus not counted.
            i = endOfString(code, i) - 1;
        } else if (code[i] == '(') {
            ++depth;
        } else if (code[i] == ')' && --depth == 0) {
            return code.substr(open + 1, i - open - 1);
        }
    }
    // Reached when the partner is missing: everything after the opening parenthesis is returned.
    return code.substr(open + 1);
}

// The parts of `text` between `separator`s outside brackets and strings. A ':' of "::" never
// separates.
std::vector<std::string_view> topLevelParts(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = endOfString(text, i) - 1;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            --depth;
        } else if (c == ':' && separator == ':' &&
                   ((i + 1 < text.size() && text[i + 1] == ':') || (i > 0 && text[i - 1] == ':'))) {
            continue;
        } else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Makes a call that is wrapped over several lines compare equal to the one-line text of a rule.
// Leading spaces vanish because nothing is written while `out` is empty.
std::string squeezed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Group 1 is the text between the quotes, with escapes as written. plainNames requires the whole
// argument to match, while addRuleNames searches for each literal inside an argument. The static
// regex is compiled on the first call and reused.
const std::regex& literalPattern() {
    static const std::regex pattern(R"re("((?:[^"\\\n]|\\.)*)")re");
    return pattern;
}

// Accepts a bare or qualified name and captures its last part, so Colors::kOff gives kOff. The
// anchors reject larger expressions such as kTabIcons[i].normal.
const std::regex& constantPattern() {
    static const std::regex pattern(R"re(^(?:\w+::)*(k[A-Z]\w*)$)re");
    return pattern;
}

// One name and where the code asks for it.
struct NamedImage {
    std::string name;
    std::string where;
    friend bool operator<(const NamedImage& a, const NamedImage& b) {
        return std::tie(a.name, a.where) < std::tie(b.name, b.where);
    }
};

struct Scan {
    std::set<NamedImage> names;
    std::vector<std::string> unexplainedSites;  // variable calls without a rule
    std::vector<std::string> staleSites;        // rules whose call is gone
    // Calls with literal or constant names count as well as variable ones; the definition of
    // Image::named does not.
    int calls = 0;
};

// Works in two passes: the constructor gathers constants from all files, then run() resolves the
// calls. The first pass must be complete because a constant may be defined in another file or
// below its use.
class Scanner {
public:
    Scanner(std::vector<SourceFile> sources, std::vector<VariableSite> sites)
        : sources_(std::move(sources)), sites_(std::move(sites)) {
        // The name, the equals sign and the literal must stand on one line to be collected.
        // `constexpr const char* kOff = "lit_off";` gives kOff and lit_off.
        static const std::regex definition(R"re(\b(k[A-Z]\w*)\s*=\s*"((?:[^"\\\n]|\\.)*)")re");
        for (const SourceFile& file : sources_) {
            std::istringstream lines(file.code);
            for (std::string line; std::getline(lines, line);) {
                // A cheap look first: the regex is slow over a whole tree.
                if (line.find(" k") == std::string::npos || line.find('"') == std::string::npos)
                    continue;
                for (std::sregex_iterator it(line.begin(), line.end(), definition), end; it != end;
                     ++it) {
                    // emplace on the multimap keeps equal names from different files side by side.
                    // A use of such a name then yields all their values, since the scan does not
                    // work out which definition is in scope.
                    constants_.emplace((*it)[1].str(), (*it)[2].str());
                }
            }
        }
    }

    Scan run() {
        Scan scan;
        // Runs parallel to sites_; an entry still false after all the files are read is stale.
        std::vector<bool> used(sites_.size(), false);
        const std::string call = "Image::named(";
        for (const SourceFile& file : sources_) {
            // The search resumes one character further on, not after the argument, so a call
            // nested in another call's argument is found too.
            for (std::size_t at = file.code.find(call); at != std::string::npos;
                 at = file.code.find(call, at + 1)) {
                const std::string argument =
                    squeezed(parenthesised(file.code, at + call.size() - 1));
                // The definition itself takes the name as a parameter.
                if (argument.starts_with("std::string_view")) continue;
                ++scan.calls;
                const std::string where = file.path + ": Image::named(" + argument + ")";
                // Plain arguments are settled before the rules are looked at. A rule for a call
                // that has since become a literal therefore stays unused and is reported as stale.
                if (addPlainNames(argument, where, scan)) continue;
                bool explained = false;
                // The loop goes on after a hit so that each entry for this call is marked used and
                // adds its names.
                for (std::size_t s = 0; s < sites_.size(); ++s) {
                    if (sites_[s].file != file.path || sites_[s].argument != argument) continue;
                    explained = used[s] = true;
                    for (const Rule& rule : sites_[s].rules) addRuleNames(rule, where, scan);
                }
                if (!explained) scan.unexplainedSites.push_back(where);
            }
        }
        for (std::size_t s = 0; s < sites_.size(); ++s) {
            if (!used[s]) scan.staleSites.push_back(sites_[s].file + ": " + sites_[s].argument);
        }
        return scan;
    }

private:
    // Literals and constants of a plain argument (or of both arms of a ?:); false when some
    // part of it is a variable.
    bool addPlainNames(std::string_view argument, const std::string& where, Scan& scan) const {
        // For `on ? "a" : kOff` the first split gives two parts and the second gives the arms "a"
        // and kOff. Without a ?:, or with nested ones, the whole argument is tried as a single
        // arm. The condition itself is not examined.
        const std::vector<std::string_view> condition = topLevelParts(argument, '?');
        const std::vector<std::string_view> arms = condition.size() == 2
                                                       ? topLevelParts(condition[1], ':')
                                                       : std::vector<std::string_view>{argument};
        // Names are held here until all arms have passed. If one arm is a variable, the literal of
        // the other is not added either, and the call is left to the rules.
        std::vector<std::string> names;
        for (const std::string_view arm : arms) {
            if (!plainNames(squeezed(arm), names)) return false;
        }
        for (std::string& name : names) scan.names.insert({std::move(name), where});
        return true;
    }

    bool plainNames(const std::string& text, std::vector<std::string>& names) const {
        std::smatch match;
        if (std::regex_match(text, match, literalPattern())) {
            names.push_back(match[1].str());
            return true;
        }
        std::vector<std::string> values = constantValues(text);
        names.insert(names.end(), values.begin(), values.end());
        // A constant for which no value was collected counts as a variable, so its call needs a
        // rule.
        return !values.empty();
    }

    // The values of the constant that `text` names; none when it names none.
    std::vector<std::string> constantValues(const std::string& text) const {
        std::smatch match;
        if (!std::regex_match(text, match, constantPattern())) return {};
        std::vector<std::string> values;
        const auto [first, last] = constants_.equal_range(match[1].str());
        for (auto it = first; it != last; ++it) values.push_back(it->second);
        return values;
    }

    void addRuleNames(const Rule& rule, const std::string& where, Scan& scan) const {
        // `where` is the Image::named call, not the line that supplied the name, so a missing
        // picture is reported at the place that loads it.
        const auto add = [&](std::string name) { scan.names.insert({rule.prefix + name, where}); };
        if (rule.kind == Rule::Kind::Numbered) {
            // Both ends are included, and no source is read for this kind.
            for (int n = rule.first; n <= rule.last; ++n) {
                std::string digits = std::to_string(n);
                // With number 3, n = 7 gets two zeros and becomes 007. With number 0 the digits
                // are never padded.
                if (static_cast<int>(digits.size()) < rule.number)
                    digits.insert(0, static_cast<std::size_t>(rule.number) - digits.size(), '0');
                add(rule.text + digits);
            }
            return;
        }
        // Compiled once for every file: std::regex compiles slowly.
        const std::optional<std::regex> pattern =
            rule.kind == Rule::Kind::Match ? std::optional<std::regex>(rule.text) : std::nullopt;
        for (const SourceFile& file : sources_) {
            if (!rule.scope.empty() && file.path != rule.scope) continue;
            if (pattern) {
                std::istringstream lines(file.code);
                for (std::string line; std::getline(lines, line);) {
                    if (line.find('"') == std::string::npos) continue;
                    for (std::sregex_iterator it(line.begin(), line.end(), *pattern), end;
                         it != end; ++it) {
                        add((*it)[1].str());
                    }
                }
                continue;
            }
            for (const std::string_view argument : callArguments(file.code, rule)) {
                // The regex iterator keeps iterators into this string, so it needs a named copy
                // that lives through the loop.
                const std::string text(argument);
                for (std::sregex_iterator it(text.begin(), text.end(), literalPattern()), end;
                     it != end; ++it) {
                    // Takes literals at any depth: the argument pick(1, "arg_two") gives arg_two.
                    add((*it)[1].str());
                }
                // Applies when the whole argument is a constant; one inside a larger expression is
                // not looked up.
                for (std::string& name : constantValues(squeezed(argument))) add(std::move(name));
            }
        }
    }

    // Argument `rule.number` of each call of `rule.text` in the code.
    static std::vector<std::string_view> callArguments(std::string_view code, const Rule& rule) {
        std::vector<std::string_view> arguments;
        // The parenthesis must follow the text directly. This is why a rule can say
        // "WSRotateView>" to find std::make_shared<WSRotateView>(...).
        const std::string call = rule.text + "(";
        for (std::size_t at = code.find(call); at != std::string_view::npos;
             at = code.find(call, at + 1)) {
            // Keeps a rule for helper from matching myhelper(. A dot, arrow or colon before the
            // name is accepted, so member and qualified calls count.
            if (at > 0 && isIdentifierChar(code[at - 1])) continue;
            const std::vector<std::string_view> parts =
                topLevelParts(parenthesised(code, at + call.size() - 1), ',');
            // A call with fewer arguments, for example one relying on a default, contributes
            // nothing.
            if (static_cast<std::size_t>(rule.number) < parts.size())
                arguments.push_back(parts[static_cast<std::size_t>(rule.number)]);
        }
        return arguments;
    }

    // callArguments returns views into these strings, so they must not change while a scan runs.
    std::vector<SourceFile> sources_;
    std::vector<VariableSite> sites_;
    std::multimap<std::string, std::string> constants_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

// The client folders are expected beside the resources directory, under the same parent.
fs::path sourceRoot() {
    return sys::bundleResourcesDirectory().parent_path();
}

class BundleImagesTest : public testing::SandboxTest {};

TEST_F(BundleImagesTest, EveryNameTheClientAsksForResolves) {
    std::vector<SourceFile> sources = readSources(sourceRoot());
    // Stops the test here: with no sources there would be no missing pictures to find, and every
    // rule would be called stale.
    ASSERT_FALSE(sources.empty()) << "no client sources beside " << sys::bundleResourcesDirectory();
    const Scan scan = Scanner(std::move(sources), variableSites()).run();

    EXPECT_EQ(scan.unexplainedSites, std::vector<std::string>{})
        << "names built at run time: add a rule to variableSites() saying where they come from:"
        << joined(scan.unexplainedSites);
    EXPECT_EQ(scan.staleSites, std::vector<std::string>{})
        << "rules whose call is gone:" << joined(scan.staleSites);

    std::vector<std::string> missing;
    std::set<std::string> distinct;
    for (const NamedImage& image : scan.names) {
        distinct.insert(image.name);
        // The name is resolved by the real Image::named, so the check follows the same lookup as
        // the client.
        if (!sys::Image::named(image.name)) missing.push_back(image.name + "  <- " + image.where);
    }
    EXPECT_EQ(missing, std::vector<std::string>{})
        << "pictures missing from the bundle:" << joined(missing);

    // Each way of naming a picture is found in the real sources: a literal, a constant, an arm
    // of ?:, a table of a file, a call's argument, a numbered series, a prefixed argument.
    for (const char* expected :
         {"bg_home_manager", "icon_vip", "PairUnCheckMark", "icon_message_h", "login_arrow",
          "VoiceSearchFeedback020", "constellation_blue_12", "ProgressHUD.bundle/success.png"}) {
        // Guards the scanner itself. If it stopped finding names, `missing` would be empty and the
        // check above would pass.
        EXPECT_TRUE(distinct.contains(expected)) << expected;
    }
}

// Runs the scanner on small made-up sources, so the expected result does not depend on the
// client's code.
TEST_F(BundleImagesTest, TheScanReportsWhatItCannotFollow) {
    // The samples pass through withoutComments by hand because Scanner expects cleaned code, which
    // readSources otherwise provides.
    const std::vector<SourceFile> sources{
        {"ui/A.cpp", withoutComments(R"(
            // Image::named("in_a_comment")
            auto a = sys::Image::named(on ? "lit_on" : kOff);
            auto b = sys::Image::named(someName);
            auto c = sys::Image::named("x_" + std::to_string(n));
            constexpr const char* kOff = "lit_off";
        )")},
        {"ui/B.cpp", withoutComments(R"(
            helper(frame, "arg_one");  helper(frame, pick(1, "arg_two"));  myhelper(f, "not_it");
        )")},
    };
    // The first rule covers the "x_" call through argument 1 of helper. The second names a file
    // that is not among the sources, so it must come out as stale.
    const Scan scan =
        Scanner(sources, {{"ui/A.cpp", R"("x_" + std::to_string(n))", {argumentOf("helper", 1)}},
                          {"ui/Gone.cpp", "name", {numbered("n_", 2, 1, 1)}}})
            .run();

    std::set<std::string> names;
    for (const NamedImage& image : scan.names) names.insert(image.name);
    // lit_off is found although kOff is defined below its use. not_it is absent because myhelper
    // is another function, and n_01 because the rule that would make it is not used.
    EXPECT_EQ(names, (std::set<std::string>{"lit_on", "lit_off", "arg_one", "arg_two"}));
    EXPECT_EQ(scan.unexplainedSites, std::vector<std::string>{"ui/A.cpp: Image::named(someName)"});
    EXPECT_EQ(scan.staleSites, std::vector<std::string>{"ui/Gone.cpp: name"});
    // The three calls a, b and c; the one in the comment was blanked before the scan.
    EXPECT_EQ(scan.calls, 3);
}

}  // namespace
