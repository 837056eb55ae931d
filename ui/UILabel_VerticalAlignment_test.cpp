/*
 * Checks both label functions with text whose size can be worked out by hand. Whole frames are
 * compared, so a moved origin or a changed width fails as well as a wrong height.
 */
#include "ui/UILabel_VerticalAlignment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ten-point system text: "x" is 5 points wide (half the size), lines 12 points high, so a
// 100-point label holds 20 "x"s a line.
std::shared_ptr<sys::Label> labelWith(std::string text) {
    auto label = std::make_shared<sys::Label>(sys::Rect{3, 4, 100, 10});
    label->setFont(sys::Font::system(10));
    // Zero lifts the line limit; otherwise the text could not wrap to the two or three lines the
    // cases count on.
    label->setNumberOfLines(0);
    label->setText(std::move(text));
    return label;
}

TEST(UILabelVerticalAlignmentTest, TopAlignmentFitsTheHeightToTheText) {
    struct Case {
        double maxHeight;
        double height;
    };
    // 50 "x"s fill lines of 20, 20 and 10, so 3 * 12 = 36 points fit under 1000, while a limit of
    // 24 caps the height at two lines.
    for (const Case& c : {Case{1000, 36}, Case{24, 24}}) {
        auto label = labelWith(std::string(50, 'x'));  // three lines
        verticalAligent(*label, 0, c.maxHeight);
        EXPECT_EQ(label->frame(), (sys::Rect{3, 4, 100, c.height})) << c.maxHeight;
    }
}

TEST(UILabelVerticalAlignmentTest, OtherAlignmentsLeaveTheLabel) {
    auto label = labelWith(std::string(50, 'x'));
    verticalAligent(*label, 1, 1000);
    EXPECT_EQ(label->frame(), (sys::Rect{3, 4, 100, 10}));
}

TEST(UILabelVerticalAlignmentTest, LineSpacingSetsAttributedTextAndFits) {
    auto label = labelWith(std::string(30, 'x'));  // two lines
    setLineSpacing(*label, 4);
    ASSERT_TRUE(label->attributedText().has_value());
    EXPECT_EQ(label->attributedText()->string(), std::string(30, 'x'));
    EXPECT_EQ(label->attributedText()->lineSpacing(), 4);
    // 30 "x"s wrap to 20 and 10; the spacing counts once, between the two lines, which gives 28.
    EXPECT_EQ(label->frame().height(), 12 + 4 + 12);

    auto empty = labelWith("");
    setLineSpacing(*empty, 4);
    EXPECT_FALSE(empty->attributedText().has_value());
    EXPECT_EQ(empty->frame(), (sys::Rect{3, 4, 100, 10}));
}

}  // namespace
