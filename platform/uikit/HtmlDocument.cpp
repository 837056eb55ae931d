/*
 * Turns an HTML page into a flat list of blocks (text, headings, links, pictures), a title and a
 * table of element texts by id. parse has gumbo build a tree, lets HtmlReader read it, then
 * destroys the tree. Loose text gathers in one run shared by the whole walk, and flush turns that
 * run into a Text block. The flush has to come before a block of another kind is added, or the
 * text ahead of it would land behind it.
 */
#include "platform/uikit/HtmlDocument.h"

#include <gumbo.h>

#include <cstdlib>

#include "platform/foundation/SharedLibrary.h"
#include "platform/foundation/URL.h"

namespace sys {

namespace {

// gumbo, opened when the first page is read.
struct Gumbo {
// The one list of functions, expanded once to declare the members and once to bind them, so a
// function added here gets both.
#define SYS_GUMBO_FUNCTIONS(X) \
    X(gumbo_, destroy_output)  \
    X(gumbo_, get_attribute)   \
    X(gumbo_, parse_with_options)
    SYS_GUMBO_FUNCTIONS(SYS_LIBRARY_MEMBER)
    decltype(&::kGumboDefaultOptions) defaultOptions = nullptr;
};

const Gumbo& gumbo() {
    return requiredLibrary<Gumbo>(SYS_GUMBO_LIBRARY, [](SharedLibrary& library, Gumbo& table) {
        // The default options are a variable, not a function, so they stay out of the list and are
        // bound by name.
        SYS_GUMBO_FUNCTIONS(SYS_LIBRARY_BIND)
        library.bind(table.defaultOptions, "kGumboDefaultOptions");
    });
}

// Only these ASCII characters collapse; a no-break space is kept as text.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Runs of blanks become one space.
void appendCollapsed(std::string& out, std::string_view text) {
    // Looks at the end of `out`, not just at `text`, so blanks also collapse across calls: "Hello
    // " followed by " world" gives "Hello world". Blanks at the very start are dropped, while one
    // trailing space can remain for trimmed to remove.
    for (char c : text) {
        if (isBlank(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Null when the attribute is missing. The value belongs to gumbo's tree, so copy it if it must
// outlast destroy_output.
const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* found = gumbo().get_attribute(&element.attributes, name);
    return found ? found->value : nullptr;
}

double numberAttribute(const GumboElement& element, const char* name) {
    const char* value = attribute(element, name);
    if (!value) return 0;
    // Reads the leading number and ignores what follows, so "120px" gives 120. "auto", a negative
    // number and a missing attribute all come out as 0.
    const double number = std::strtod(value, nullptr);
    return number > 0 ? number : 0;
}

// Both collectText and walk leave these out with everything inside them, which keeps script and
// style source out of the page's text.
bool isSkipped(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_SVG:
        case GUMBO_TAG_SELECT:
            return true;
        default:
            return false;
    }
}

// 0 means the tag is not a heading; walk uses that as its test.
int headingLevel(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_H1:
            return 1;
        case GUMBO_TAG_H2:
            return 2;
        case GUMBO_TAG_H3:
            return 3;
        case GUMBO_TAG_H4:
            return 4;
        case GUMBO_TAG_H5:
            return 5;
        case GUMBO_TAG_H6:
            return 6;
        default:
            return 0;
    }
}

// Inline elements continue the text around them; everything else starts a new block.
bool isInline(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_SPAN:
        case GUMBO_TAG_B:
        case GUMBO_TAG_I:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_STRONG:
        case GUMBO_TAG_SMALL:
        case GUMBO_TAG_BIG:
        case GUMBO_TAG_U:
        case GUMBO_TAG_S:
        case GUMBO_TAG_SUB:
        case GUMBO_TAG_SUP:
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_FONT:
        case GUMBO_TAG_LABEL:
        case GUMBO_TAG_ABBR:
        case GUMBO_TAG_CITE:
        case GUMBO_TAG_MARK:
        case GUMBO_TAG_Q:
        case GUMBO_TAG_TIME:
            return true;
        // Tags gumbo does not know land here too, so a custom element breaks the text around it.
        default:
            return false;
    }
}

// The text of a subtree, blanks collapsed (for links, titles and element ids).
void collectText(const GumboNode& node, std::string& out) {
    // These three node types all keep their characters in `v.text`. Comments match neither this
    // test nor the next one and add nothing.
    if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
        node.type == GUMBO_NODE_CDATA) {
        appendCollapsed(out, node.v.text.text);
        return;
    }
    if (node.type != GUMBO_NODE_ELEMENT) return;
    if (isSkipped(node.v.element.tag)) return;
    const GumboVector& children = node.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        collectText(*static_cast<const GumboNode*>(children.data[i]), out);
    }
}

}  // namespace

// Walks the tree in document order and cuts it into blocks.
class HtmlReader {
public:
    // The document is held by reference and must outlive the reader; the page URL is copied.
    HtmlReader(HtmlDocument& document, std::string_view pageURL)
        : document_(document), pageURL_(pageURL) {}

    void read(const GumboOutput& output) {
        // The title needs a search of its own, because walk skips the head where it normally sits.
        findTitle(*output.root);
        walk(*output.document);
        flush();
    }

private:
    void findTitle(const GumboNode& node) {
        // Stops at the first title that has text; a blank one leaves `title_` empty and the search
        // goes on.
        if (node.type != GUMBO_NODE_ELEMENT || !document_.title_.empty()) return;
        if (node.v.element.tag == GUMBO_TAG_TITLE) {
            std::string text;
            collectText(node, text);
            document_.title_ = trimmed(text);
            return;
        }
        const GumboVector& children = node.v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            findTitle(*static_cast<const GumboNode*>(children.data[i]));
        }
    }

    // Text goes into the run, while line breaks, pictures, links and headings are dealt with and
    // return early. What is left are containers, whose children are walked in turn.
    void walk(const GumboNode& node) {
        if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
            node.type == GUMBO_NODE_CDATA) {
            appendCollapsed(run_, node.v.text.text);
            return;
        }
        if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_DOCUMENT) return;
        if (node.type == GUMBO_NODE_DOCUMENT) {
            walkChildren(node.v.document.children);
            return;
        }
        const GumboElement& element = node.v.element;
        if (isSkipped(element.tag)) return;
        // Comes before the early returns below, so that links, pictures and headings with an id
        // are remembered too.
        rememberId(node);

        if (element.tag == GUMBO_TAG_BR) {
            // "a<br>b" becomes two Text blocks. A second break in a row adds nothing, since flush
            // ignores an empty run.
            flush();
            return;
        }
        if (element.tag == GUMBO_TAG_IMG) {
            addImage(element, {});
            return;
        }
        // An anchor without an href is no link and is walked like any other element.
        if (element.tag == GUMBO_TAG_A && attribute(element, "href")) {
            addLink(node);
            return;
        }
        if (const int level = headingLevel(element.tag)) {
            flush();
            std::string text;
            // Flattens the markup inside: "<h2>A <b>B</b></h2>" is one level 2 block, "A B". The
            // children are not walked afterwards, or their text would appear twice.
            collectText(node, text);
            if (auto heading = trimmed(text); !heading.empty()) {
                HtmlDocument::Block block;
                block.kind = HtmlDocument::Block::Kind::Heading;
                block.level = level;
                block.text = std::move(heading);
                document_.blocks_.push_back(std::move(block));
            }
            return;
        }
        const bool inlineElement = isInline(element.tag);
        // Flushing on both sides keeps a block's text apart from its neighbours. In "<p>Hi
        // <b>there</b></p>" the p flushes but the b does not, so the result is the single block
        // "Hi there".
        if (!inlineElement) flush();
        walkChildren(element.children);
        if (!inlineElement) flush();
    }

    void walkChildren(const GumboVector& children) {
        for (unsigned i = 0; i < children.length; ++i) {
            walk(*static_cast<const GumboNode*>(children.data[i]));
        }
    }

    void rememberId(const GumboNode& node) {
        const char* id = attribute(node.v.element, "id");
        // With duplicate ids the first element in document order wins.
        if (!id || document_.elementTexts_.contains(std::string_view(id))) return;
        std::string text;
        // Gathers the whole subtree, so an outer element's text includes that of the elements with
        // ids inside it.
        collectText(node, text);
        document_.elementTexts_.emplace(id, trimmed(text));
    }

    // A link is one block of its own text; a link around a picture is a picture that links.
    void addLink(const GumboNode& node) {
        flush();
        // Relies on walk having checked that the href is there; a null must not reach trimmed.
        const std::string href = URL::resolve(pageURL_, trimmed(attribute(node.v.element, "href")));
        // Only the first picture is used; other content of the link adds no block.
        if (const GumboNode* image = firstImage(node)) {
            addImage(image->v.element, href);
            return;
        }
        std::string text;
        collectText(node, text);
        HtmlDocument::Block block;
        block.kind = HtmlDocument::Block::Kind::Link;
        block.text = trimmed(text);
        block.href = href;
        // A link without text shows its address instead.
        if (block.text.empty()) block.text = block.href;
        document_.blocks_.push_back(std::move(block));
    }

    // Searches depth first, so the picture found is the first in document order.
    static const GumboNode* firstImage(const GumboNode& node) {
        if (node.type != GUMBO_NODE_ELEMENT) return nullptr;
        if (node.v.element.tag == GUMBO_TAG_IMG) return &node;
        const GumboVector& children = node.v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            if (const auto* found = firstImage(*static_cast<const GumboNode*>(children.data[i]))) {
                return found;
            }
        }
        return nullptr;
    }

    void addImage(const GumboElement& element, const std::string& href) {
        const char* src = attribute(element, "src");
        // Returns before the flush, so a picture without a source does not split the text around
        // it.
        if (!src || trimmed(src).empty()) return;
        flush();
        HtmlDocument::Block block;
        block.kind = HtmlDocument::Block::Kind::Image;
        block.src = URL::resolve(pageURL_, trimmed(src));
        block.href = href;
        // The alternative text becomes the block's text, which stays empty without an alt.
        if (const char* alt = attribute(element, "alt")) block.text = trimmed(alt);
        block.width = numberAttribute(element, "width");
        block.height = numberAttribute(element, "height");
        document_.blocks_.push_back(std::move(block));
    }

    void flush() {
        std::string text = trimmed(run_);
        // Emptied on every flush, so the next block starts afresh and its leading blanks are
        // dropped again.
        run_.clear();
        if (text.empty()) return;
        HtmlDocument::Block block;
        block.kind = HtmlDocument::Block::Kind::Text;
        block.text = std::move(text);
        document_.blocks_.push_back(std::move(block));
    }

    HtmlDocument& document_;
    std::string pageURL_;
    // Text collected since the last flush, with blanks already collapsed.
    std::string run_;
};

HtmlDocument HtmlDocument::parse(std::string_view html, std::string_view pageURL) {
    HtmlDocument document;
    GumboOutput* output =
        gumbo().parse_with_options(gumbo().defaultOptions, html.data(), html.size());
    if (!output) return document;
    HtmlReader(document, pageURL).read(*output);
    // The texts kept in the document are copies made by trimmed, so the tree can go. gumbo expects
    // the same options here as for the parse, as they hold its deallocator.
    gumbo().destroy_output(gumbo().defaultOptions, output);
    return document;
}

HtmlDocument HtmlDocument::parse(const Data& html, std::string_view pageURL) {
    // Views the bytes in place without copying. They reach gumbo unconverted, and it reads them as
    // UTF-8.
    return parse(std::string_view(reinterpret_cast<const char*>(html.data()), html.size()),
                 pageURL);
}

// Null means no element with that id was recorded; an element without text gives an empty string.
// The pointer leads into the document's own table, so it must not outlive the document.
const std::string* HtmlDocument::textOfElement(std::string_view id) const {
    const auto it = elementTexts_.find(id);
    return it == elementTexts_.end() ? nullptr : &it->second;
}

}  // namespace sys
