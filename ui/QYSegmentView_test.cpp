/*
 * Checks the bar's layout, its selection drawing and the mapping from a touch to an index. The
 * fixture records in one list every index the block receives, so a test can tell a silent call
 * from a reported one. Drawing is judged from the item's colours and icon rather than from the
 * stored index, which would not show a missed redraw. Touches are handed straight to the view,
 * without a window or dispatcher.
 */
#include "ui/QYSegmentView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

std::vector<std::shared_ptr<QYSegmentModel>> segments(std::size_t count) {
    static const char* const kTitles[] = {"工具", "相册", "统计"};
    std::vector<std::shared_ptr<QYSegmentModel>> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Titles and icon numbers repeat after three, so a bar of six has the names 01, 02, 03
        // twice.
        const std::string n = "0" + std::to_string(i % 3 + 1);
        out.push_back(std::make_shared<QYSegmentModel>(
            QYSegmentModel{"icon_tools_" + n, "icon_tools_" + n + "_h", kTitles[i % 3]}));
    }
    return out;
}

class QYSegmentViewTest : public testing::SandboxTest {
protected:
    std::shared_ptr<QYSegmentView> bar(double width, std::size_t count) {
        auto view = sys::View::make<QYSegmentView>(sys::Rect{0, 0, width, 40});
        view->setSegmentArray(segments(count));
        // Set after the segments, so the first selection of a new bar is not recorded.
        view->setBlock([this](std::int64_t index) { told.push_back(index); });
        return view;
    }
    static void tapAt(QYSegmentView& view, double x) {
        sys::Touch touch;
        // The bar lies at the origin and has no superview, so this window location is also the
        // location inside the bar.
        touch.windowLocation = {x, 20};
        view.touchesEnded({touch});
    }
    // Whether segment `i` is drawn selected: black item, white title, the highlighted icon.
    static bool drawnSelected(QYSegmentView& view, std::size_t i) {
        const auto& item = view.itemArray().at(i);
        const auto title =
            std::dynamic_pointer_cast<sys::Label>(item->viewWithTag(QYSegmentView::kTitleTag));
        const auto icon =
            std::dynamic_pointer_cast<sys::ImageView>(item->viewWithTag(QYSegmentView::kIconTag));
        // The background decides which state is expected; the title and icon must then agree with
        // it, so a half-drawn segment fails.
        const bool selected = item->backgroundColor() == sys::Color::black();
        EXPECT_EQ(title->textColor(), selected ? sys::Color::whiteColor() : sys::Color::black());
        EXPECT_EQ(icon->image(), sys::Image::named(selected ? view.segmentArray()[i]->icon_h
                                                            : view.segmentArray()[i]->icon));
        return selected;
    }
    std::vector<std::int64_t> told;
};

TEST_F(QYSegmentViewTest, ThreeSegmentsShareTheWidthAndTheFirstIsSelected) {
    const auto view = bar(300, 3);
    ASSERT_EQ(view->itemArray().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& item = view->itemArray()[i];
        // 300 points over three segments put the items at x 0, 100 and 200.
        EXPECT_EQ(item->frame(), (sys::Rect{100.0 * i, 0, 100, 40}));
        const auto title = item->viewWithTag(QYSegmentView::kTitleTag);
        const auto icon = item->viewWithTag(QYSegmentView::kIconTag);
        // "工具" at 12 points is 24 x 15, centred 10 points left of the middle; the 16-point
        // icon 15 points right of it.
        EXPECT_EQ(title->frame(), (sys::Rect{28, 12.5, 24, 15}));
        EXPECT_EQ(icon->frame(), (sys::Rect{57, 12, 16, 16}));
        // A separator on the right edge of every item but the last.
        EXPECT_EQ(item->subviews().size(), i < 2 ? 3u : 2u);
        EXPECT_EQ(drawnSelected(*view, i), i == 0);
    }
    EXPECT_EQ(view->selectIndex(), 0);
    EXPECT_EQ(view->backgroundColor(), sys::Color::whiteColor());
    EXPECT_TRUE(told.empty()) << "the block was set after the first selection";
}

TEST_F(QYSegmentViewTest, SelectionsRedrawAndTellTheBlock) {
    const auto view = bar(300, 3);
    view->refreshSelectIndex(0);
    EXPECT_TRUE(told.empty()) << "the selected segment again does nothing";

    view->refreshSelectIndex(2);
    EXPECT_FALSE(drawnSelected(*view, 0));
    EXPECT_TRUE(drawnSelected(*view, 2));
    EXPECT_EQ(view->selectIndex(), 2);

    // An index past the three segments reaches the block but leaves segment 2 selected and drawn.
    view->refreshSelectIndex(5);
    EXPECT_EQ(view->selectIndex(), 2);
    EXPECT_TRUE(drawnSelected(*view, 2));
    // The repeated 0 is absent, and the index without a segment is present.
    EXPECT_EQ(told, (std::vector<std::int64_t>{2, 5}));
}

TEST_F(QYSegmentViewTest, TapsPickTheSegmentByRoundedWidth) {
    struct Case {
        double width;
        std::size_t count;
        double x;
        std::int64_t index;
    };
    // Six segments of 320 / 6 = 53.3 points count as 53: x 319 is past the sixth.
    for (const Case& c :
         {Case{300, 3, 150, 1}, Case{300, 3, 299, 2}, Case{320, 6, 106, 2}, Case{320, 6, 319, 6}}) {
        const auto view = bar(c.width, c.count);
        // The list belongs to the fixture and still holds the index from the previous case.
        told.clear();
        tapAt(*view, c.x);
        EXPECT_EQ(told, (std::vector<std::int64_t>{c.index})) << c.x;
        // An index with no segment leaves the first selection of the new bar, 0, in place.
        const std::int64_t shown = c.index < static_cast<std::int64_t>(c.count) ? c.index : 0;
        EXPECT_EQ(view->selectIndex(), shown) << c.x;
        EXPECT_TRUE(drawnSelected(*view, static_cast<std::size_t>(shown))) << c.x;
    }
}

TEST_F(QYSegmentViewTest, NoSegmentsLeaveTheBarEmpty) {
    const auto view = bar(300, 3);
    // The block is set by now, so the empty list at the end also shows that clearing the bar does
    // not report a selection.
    view->setSegmentArray({});
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(view->itemArray().empty());
    EXPECT_EQ(view->selectIndex(), QYSegmentView::kNoSelection);
    // With no segments the touch is dropped before the width is divided by their number.
    tapAt(*view, 10);
    EXPECT_TRUE(told.empty());
}

}  // namespace
