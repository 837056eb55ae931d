/*
 * Checks the box size that DynamicTextView works out from text, insets and maximum size, and its
 * border and rounded ends. The expected numbers rely on text measuring in which an "x" at 10
 * points is 5 wide and a line is 12 high.
 */
#include "ui/DynamicTextView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class DynamicTextViewTest : public testing::SandboxTest {};

// 20 "x"s at 10 points measure 100 x 12 ("x" is half the point size).
const std::string kText(20, 'x');

TEST_F(DynamicTextViewTest, TheBoxIsTheTextPlusItsInsets) {
    const auto view = sys::View::make<DynamicTextView>(sys::Rect{40, 50, 0, 0});
    view->setFontSize(10);
    view->setInsetEdge({3, 15, 99, 99});  // right and bottom make no difference
    view->setCircle(true);
    view->setText(kText);
    // Width is 100 + 2 * 15 = 130 and height is 12 + 2 * 3 = 18; the origin stays where it was.
    EXPECT_EQ(view->frame(), (sys::Rect{40, 50, 130, 18}));
    EXPECT_EQ(view->contentLabel()->frame(), (sys::Rect{15, 3, 100, 12}));
    EXPECT_EQ(view->contentLabel()->text(), kText);
    // Half of the box height of 18.
    EXPECT_EQ(view->layer().cornerRadius, 9);
    EXPECT_TRUE(view->clipsToBounds());
}

TEST_F(DynamicTextViewTest, TheMaximumSizeWrapsTheText) {
    const auto view = sys::View::make<DynamicTextView>(sys::Rect{});
    view->setFontSize(10);
    view->setInsetEdge({3, 15, 0, 0});
    view->setMaxSize({90, 1000});
    // Twelve "x"s of 5 points fit in a line, so 20 need two: 2 * 12 + 2 * 3 = 30 high.
    view->setText(kText);
    // 60 points of text per line: two lines.
    EXPECT_EQ(view->frame().size, (sys::Size{90, 30}));
    EXPECT_EQ(view->layer().cornerRadius, 0) << "no rounded ends unless asked";
}

TEST_F(DynamicTextViewTest, ANoneBorderColourLeavesNoBorder) {
    const auto view = sys::View::make<DynamicTextView>(sys::Rect{});
    // The default size applies to the label before any setFontSize call.
    EXPECT_EQ(view->contentLabel()->font(), sys::Font::system(14));
    view->setFormColor(std::nullopt);
    EXPECT_EQ(view->layer().borderWidth, 0);
    view->setFormColor(sys::Color::white(197 / 255.0));
    EXPECT_EQ(view->layer().borderWidth, 0.5);
    EXPECT_EQ(DynamicTextView::cellSizeOfWord(
                  "xx", 10, {DynamicTextView::kUnlimited, DynamicTextView::kUnlimited}),
              (sys::Size{10, 12}));
}

}  // namespace
