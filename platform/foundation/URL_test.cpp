/*
 * Checks how parse() splits a URL and how resolve() combines references with one base that has a
 * path, a query and a fragment, so that what is inherited shows.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace {

TEST(URLTest, ParsesPartsAsWritten) {
    const auto url = sys::URL::parse("HTTPS://User@Example.COM:8443/a/b?x=%E4%B8%AD&y=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->writtenHost, "Example.COM");
    EXPECT_EQ(url->port, "8443");
    EXPECT_EQ(url->path, "/a/b");
    EXPECT_EQ(url->query, "x=%E4%B8%AD&y=1");
    EXPECT_EQ(url->fragment, "top");

    // An empty authority followed directly by a query, whose value holds a second "=".
    const auto link = sys::URL::parse("drapolix://?type=4&url=a=b");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->host, "");
    EXPECT_EQ(link->query, "type=4&url=a=b");

    // No colon, a blank, a scheme starting with a digit, or nothing before the colon.
    for (const char* bad : {"", "no scheme", "/path", "1http://x", "http://a b", ":x"}) {
        EXPECT_FALSE(sys::URL::parse(bad)) << bad;
    }
}

TEST(URLTest, ResolvesReferencesLikeABrowser) {
    constexpr const char* base = "http://h.com/a/b/c.html?q=1#f";
    struct Case {
        const char* reference;
        const char* resolved;
    };
    // "./../../../top" climbs past the root and stays there; "#g" and the empty reference keep the
    // base's query.
    for (const Case c :
         {Case{"https://other.org/x", "https://other.org/x"},
          Case{"//cdn.net/p.png", "http://cdn.net/p.png"}, Case{"/root", "http://h.com/root"},
          Case{"d.html", "http://h.com/a/b/d.html"}, Case{"../up.html", "http://h.com/a/up.html"},
          Case{"./../../../top", "http://h.com/top"}, Case{"?z=2", "http://h.com/a/b/c.html?z=2"},
          Case{"#g", "http://h.com/a/b/c.html?q=1#g"}, Case{"", "http://h.com/a/b/c.html?q=1"},
          Case{"qyjs://share#x", "qyjs://share#x"}}) {
        EXPECT_EQ(sys::URL::resolve(base, c.reference), c.resolved) << c.reference;
    }
    EXPECT_EQ(sys::URL::resolve("not a url", "x.html"), "");
}

}  // namespace
