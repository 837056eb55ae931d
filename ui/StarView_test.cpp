/*
 * Checks the star view's badges, both layouts and the colour rule by reading back frames, colours
 * and subviews. The expected sizes are worked out by hand from the figures in model(), so changing
 * those changes the numbers in most tests. A badge's subviews are read by position: strip first,
 * star second, word third. Only one test fixes the random sequence; the others read a badge's
 * colour from the badge itself.
 */
#include "ui/StarView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Random.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

// Badges 12 points high with 10-point text: a word of n "x"s (each half the point size; the
// words are spelt with "x" to keep the figures whole) makes a badge of 12 (star) + 5n (text) +
// 4 points.
std::shared_ptr<StarModel> model(double interItemSpace = 5, double lineSpace = 4) {
    // interItemNumber and edgeInsets stay zero unless a test sets them, so rows have no count
    // limit and the area fills the view.
    auto m = std::make_shared<StarModel>();
    m->height = 12;
    m->fontSize = 10;
    m->interItemSpace = interItemSpace;
    m->lineSpace = lineSpace;
    m->opaque = 0.7;
    return m;
}

std::vector<sys::Point> origins(const StarView& view) {
    std::vector<sys::Point> out;
    // These origins are relative to the inner area, so insets don't show up in them.
    for (const auto& badge : view.starViews()) out.push_back(badge->frame().origin);
    return out;
}

// The colour index a badge was made with, read from its strip.
int colourOf(const sys::View& badge) {
    // The four strip colours differ, so the first match is the index; -1 marks a strip of some
    // other colour.
    const auto strip = badge.subviews().at(0)->backgroundColor();
    for (int k = 0; k < 4; ++k) {
        if (strip == StarView::stripColour(k)) return k;
    }
    return -1;
}

class StarViewTest : public testing::SandboxTest {};

TEST_F(StarViewTest, ABadgeIsAStarThenTheWordOnAStrip) {
    const auto view = sys::View::make<StarView>(sys::Rect{0, 0, 200, 100},
                                                std::vector<std::string>{"xxxx"}, model());
    ASSERT_EQ(view->starViews().size(), 1u);
    const auto& badge = view->starViews()[0];
    // 12 for the star, 4 times 5 for the text and 4 of padding make 36; the strip and the label
    // share the 24 to the right of the star.
    EXPECT_EQ(badge->frame(), (sys::Rect{0, 0, 36, 12}));
    ASSERT_EQ(badge->subviews().size(), 3u);
    const auto& strip = badge->subviews()[0];
    const auto icon = std::dynamic_pointer_cast<sys::ImageView>(badge->subviews()[1]);
    const auto label = std::dynamic_pointer_cast<sys::Label>(badge->subviews()[2]);
    ASSERT_TRUE(icon && label);
    EXPECT_EQ(strip->frame(), (sys::Rect{12, 0, 24, 12}));
    EXPECT_DOUBLE_EQ(strip->alpha(), 0.7);
    EXPECT_EQ(icon->frame(), (sys::Rect{0, 0, 12, 12}));
    ASSERT_NE(icon->image(), nullptr);
    const int k = colourOf(*badge);
    // Only the start of the image's name is compared, so a suffix after it is accepted.
    EXPECT_EQ(icon->image()->name().rfind(StarView::starImageName(k), 0), 0u);
    EXPECT_EQ(label->frame(), (sys::Rect{12, 0, 24, 12}));
    EXPECT_EQ(label->text(), "xxxx");
    EXPECT_EQ(label->textColor(), sys::Color::whiteColor());
    EXPECT_EQ(label->font(), sys::Font::system(10));
}

TEST_F(StarViewTest, ZerosInTheModelAreCorrectedInPlace) {
    auto m = model();
    m->opaque = 0;
    m->interItemNumber = 0;
    const auto view =
        sys::View::make<StarView>(sys::Rect{0, 0, 200, 100}, std::vector<std::string>{"xx"}, m);
    // The caller's own model shows the corrections, because the view shares it rather than copying
    // it.
    EXPECT_EQ(m->opaque, 1.0);
    EXPECT_EQ(m->interItemNumber,
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(view->starViews()[0]->subviews()[0]->alpha(), 1.0);

    const auto empty =
        sys::View::make<StarView>(sys::Rect{0, 0, 200, 100}, std::vector<std::string>{}, model());
    // No badge is placed, so no row is counted and no row gap either.
    EXPECT_EQ(empty->getStarViewHeight(), 0);
    EXPECT_TRUE(empty->starViews().empty());
}

TEST_F(StarViewTest, LeftAlignedRowsWrapByWidthCountAndHeight) {
    // "xx" badges are 26 points wide; 5 points between badges, rows 12 + 4 apart.
    struct Case {
        const char* name;
        sys::Rect frame;
        sys::EdgeInsets insets;
        std::uint64_t perRow;
        std::vector<std::string> words;
        std::vector<sys::Point> origins;
        double height;
    };
    const std::vector<std::string> three(3, "xx");
    // In 100 points the badges start at 0, 31 and 62, and the third ends at 88; a width of exactly
    // 88 therefore wraps it. In the frame 20 high a second row would end at 16 + 12 = 28, so the
    // third badge is left out. Side insets of 20 leave 60 of 100 points, enough for two badges
    // ending at 57.
    const std::vector<Case> cases = {
        {"three fit on a row", {0, 0, 100, 100}, {}, 0, three, {{0, 0}, {31, 0}, {62, 0}}, 16},
        {"ending exactly at the edge wraps",
         {0, 0, 88, 100},
         {},
         0,
         three,
         {{0, 0}, {31, 0}, {0, 16}},
         32},
        {"one per row", {0, 0, 100, 100}, {}, 1, three, {{0, 0}, {0, 16}, {0, 32}}, 48},
        // 56, then 21-point badges: the second wraps for width, its row still takes two.
        {"two per row, also after a wrap for width",
         {0, 0, 80, 100},
         {},
         2,
         {"xxxxxxxx", "x", "x", "x", "x"},
         {{0, 0}, {0, 16}, {26, 16}, {0, 32}, {26, 32}},
         48},
        {"a frame too low for a second row", {0, 0, 60, 20}, {}, 0, three, {{0, 0}, {31, 0}}, 16},
        {"insets shrink the area",
         {0, 0, 100, 40},
         {2, 20, 2, 20},
         0,
         three,
         {{0, 0}, {31, 0}, {0, 16}},
         32},
    };
    for (const Case& c : cases) {
        auto m = model();
        m->interItemNumber = c.perRow;
        m->edgeInsets = c.insets;
        const auto view = sys::View::make<StarView>(c.frame, c.words, m);
        EXPECT_EQ(origins(*view), c.origins) << c.name;
        EXPECT_EQ(view->getStarViewHeight(), c.height) << c.name;
        // The area is the view's first subview; the badges are inside it, not directly in the
        // view.
        const auto& area = view->subviews().at(0);
        EXPECT_EQ(area->frame().origin, (sys::Point{c.insets.left, c.insets.top})) << c.name;
    }
}

TEST_F(StarViewTest, AFirstBadgeWiderThanTheAreaStillGoesIn) {
    const auto view = sys::View::make<StarView>(
        sys::Rect{0, 0, 40, 100}, std::vector<std::string>{"xxxxxxxx", "xx"}, model());
    // The 56-point badge exceeds the 40-point area yet stays at 0; the next would start at 61, so
    // it wraps to 12 + 4 = 16.
    EXPECT_EQ(origins(*view), (std::vector<sys::Point>{{0, 0}, {0, 16}}));
    EXPECT_EQ(view->starViews()[0]->frame().width(), 56);
}

TEST_F(StarViewTest, ABadgeIsMadeOnlyForAWordThatStandsAtTheIndex) {
    const auto view = sys::View::make<StarView>(sys::Rect{0, 0, 200, 100},
                                                std::vector<std::string>{"xx", "yyy"}, model());
    const int lastColour = colourOf(*view->starViews().back());
    const auto badge = view->starViewWithIndex(1);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<sys::Label>(badge->subviews().at(2))->text(), "yyy");
    EXPECT_NE(colourOf(*badge), lastColour);
    // One past the last word, below zero, and the largest index.
    for (const std::int64_t past :
         {std::int64_t{2}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(view->starViewWithIndex(past), nullptr) << past;
    }
}

TEST_F(StarViewTest, SuccessiveBadgesNeverShareAColourAcrossViews) {
    // Draws of 0 and 4 repeat the blue of the start; 6 gives orange.
    sys::Random::setSequenceForTesting({0, 4, 6, 1});
    const auto first = sys::View::make<StarView>(sys::Rect{0, 0, 300, 100},
                                                 std::vector<std::string>{"a", "b", "c"}, model());
    // The first view gives a, b and c the colours 2, 0 and 1: 0 follows 2 without a draw, and the
    // draw of 1 is taken because it differs from 0. The second view goes on from there, so d gets
    // 0, again without a draw.
    const auto second = sys::View::make<StarView>(sys::Rect{0, 0, 300, 100},
                                                  std::vector<std::string>{"d", "e"}, model());
    std::vector<int> colours;
    for (const auto* view : {first.get(), second.get()}) {
        for (const auto& badge : view->starViews()) colours.push_back(colourOf(*badge));
    }
    // The first badge after launch is never blue; after any other colour blue comes back.
    EXPECT_EQ(colours, (std::vector<int>{2, 0, 1, 0, 2}));
    for (std::size_t i = 1; i < colours.size(); ++i) EXPECT_NE(colours[i], colours[i - 1]);
}

TEST_F(StarViewTest, CentredRowsAreCentredAndStopAtTen) {
    auto m = model();
    m->isCenter = true;
    m->edgeInsets = {50, 10, 50, 10};  // top and bottom play no part
    // Row width 80: two 26-point badges (26 + 5 + 26 = 57) fit, a third (88) does not.
    const auto view =
        sys::View::make<StarView>(sys::Rect{0, 0, 100, 30}, std::vector<std::string>(25, "xx"), m);
    EXPECT_TRUE(view->starViews().empty());
    // 25 words at two to a row would need 13 rows; stopping after ten leaves five words out.
    ASSERT_EQ(view->subviews().size(), StarView::kMaxCenteredRows);
    for (std::size_t r = 0; r < view->subviews().size(); ++r) {
        const auto& row = view->subviews()[r];
        EXPECT_EQ(row->subviews().size(), 2u);
        // Each row is as wide as its badges and the gap after the last, centred on the view.
        EXPECT_EQ(row->frame(), (sys::Rect{(100 - 62) / 2.0, 16.0 * r, 62, 12})) << r;
        EXPECT_EQ(row->subviews()[1]->frame().x(), 31);
    }
    // Ten rows of 12 + 4, although the frame is only 30 high: this layout doesn't look at the
    // height.
    EXPECT_EQ(view->getStarViewHeight(), 160);
}

TEST_F(StarViewTest, ACentredBadgeWiderThanARowTakesARowOfItsOwn) {
    auto m = model();
    m->isCenter = true;
    const auto view = sys::View::make<StarView>(
        sys::Rect{0, 0, 60, 30}, std::vector<std::string>{"xx", "xxxxxxxxxxx", "xx"}, m);
    // The rows are 60 wide. After the first badge the 71-point one would end at 102, so it starts
    // a row; the last would then start at 76, so it takes a third.
    ASSERT_EQ(view->subviews().size(), 3u) << "no empty rows padded to the tenth";
    EXPECT_EQ(view->subviews()[1]->subviews().size(), 1u);
    EXPECT_EQ(view->subviews()[1]->subviews()[0]->frame().width(), 71);
    EXPECT_EQ(view->subviews()[2]->subviews().size(), 1u);
    EXPECT_EQ(view->getStarViewHeight(), 48);

    // A badge ending exactly at the row width still fits in the centred layout.
    const auto exact =
        sys::View::make<StarView>(sys::Rect{0, 0, 57, 30}, std::vector<std::string>{"xx", "xx"}, m);
    // 31 + 26 = 57 equals the row width; here only going past it starts a new row, unlike in the
    // left-aligned layout.
    EXPECT_EQ(exact->subviews().size(), 1u);
}

}  // namespace
