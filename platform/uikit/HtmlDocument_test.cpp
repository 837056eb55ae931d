/*
 * Checks the HTML reader through its public calls: the tests parse small pages held in strings and
 * compare the title, blocks and element texts with literal expectations.
 */
#include "platform/uikit/HtmlDocument.h"

#include <gtest/gtest.h>

namespace {

using Block = sys::HtmlDocument::Block;
using Kind = Block::Kind;

TEST(HtmlDocumentTest, ReadsTitleAndBlocksInReadingOrder) {
    const auto document = sys::HtmlDocument::parse(
        R"(<!doctype html><html><head><title>  春季 活动 </title>
           <style>p{color:red}</style><script>alert("never")</script></head>
           <body><h1>新品 <em>上市</em></h1>
           <p>第一段   文字 <b>加粗</b><br>第二行</p>
           <div id="price">价格 <span>99</span></div>
           <a href="/rules?x=1">活动规则</a>
           <a href="detail.html"><img src="pic/a.png" width="200" height="100" alt="海报"></a>
           <img src="https://cdn.example.com/b.jpg">
           <noscript>no</noscript></body></html>)",
        "http://h.com/promo/index.html");

    EXPECT_EQ(document.title(), "春季 活动");
    // The rows give kind, level, text, href, src, width and height, and an extra or reordered
    // block fails the comparison. The br splits one paragraph into two Text blocks, while em, b
    // and span only continue the text around them.
    const std::vector<Block> expected{
        {Kind::Heading, 1, "新品 上市", "", "", 0, 0},
        {Kind::Text, 0, "第一段 文字 加粗", "", "", 0, 0},
        {Kind::Text, 0, "第二行", "", "", 0, 0},
        {Kind::Text, 0, "价格 99", "", "", 0, 0},
        {Kind::Link, 0, "活动规则", "http://h.com/rules?x=1", "", 0, 0},
        {Kind::Image, 0, "海报", "http://h.com/promo/detail.html", "http://h.com/promo/pic/a.png",
         200, 100},
        {Kind::Image, 0, "", "", "https://cdn.example.com/b.jpg", 0, 0},
    };
    EXPECT_EQ(document.blocks(), expected);
    ASSERT_NE(document.textOfElement("price"), nullptr);
    EXPECT_EQ(*document.textOfElement("price"), "价格 99");
    EXPECT_EQ(document.textOfElement("none"), nullptr);
}

TEST(HtmlDocumentTest, BrokenOrEmptyMarkupStillReads) {
    EXPECT_TRUE(sys::HtmlDocument::parse("", "http://h.com/").blocks().empty());
    // Neither element is closed and the attribute has no quotes, yet both blocks must come out.
    // The page URL ends in a slash, so x resolves to /d/x.
    const auto document = sys::HtmlDocument::parse("<p>open <a href=x>link", "http://h.com/d/");
    const std::vector<Block> expected{{Kind::Text, 0, "open", "", "", 0, 0},
                                      {Kind::Link, 0, "link", "http://h.com/d/x", "", 0, 0}};
    EXPECT_EQ(document.blocks(), expected);
    EXPECT_EQ(document.title(), "");
}

}  // namespace
