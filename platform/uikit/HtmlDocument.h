#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

// A parsed HTML page as the web view shows it: its title and what it says in reading order
// (headings, text, links, images), with every link and image address resolved against the
// page's URL. Scripts, styles and everything in the head but the title are left out; nothing
// runs. Text is read as UTF-8 and blanks are collapsed as a browser collapses them.
class HtmlDocument {
public:
    struct Block {
        enum class Kind { Heading, Text, Link, Image };
        Kind kind = Kind::Text;
        int level = 0;     // headings: 1..6
        std::string text;  // headings, text, links; an image's alternative text
        std::string href;  // links, and images inside a link
        std::string src;   // images
        double width = 0;  // images: the width and height attributes (0 when absent)
        double height = 0;
        friend bool operator==(const Block&, const Block&) = default;
    };

    HtmlDocument() = default;
    static HtmlDocument parse(const Data& html, std::string_view pageURL);
    static HtmlDocument parse(std::string_view html, std::string_view pageURL);

    const std::string& title() const { return title_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    // The text inside the element with that id; none when no element has it.
    const std::string* textOfElement(std::string_view id) const;
    // How many elements have an id.
    std::size_t elementCount() const { return elementTexts_.size(); }

private:
    friend class HtmlReader;

    std::string title_;
    std::vector<Block> blocks_;
    std::map<std::string, std::string, std::less<>> elementTexts_;
};

}  // namespace sys
