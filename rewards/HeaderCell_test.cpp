/*
 * Makes one cell through the view factory, since the labels exist only after afterInit has run,
 * and checks its texts, colours, fonts and frames.
 */
#include "rewards/HeaderCell.h"

#include <gtest/gtest.h>

#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class HeaderCellTest : public testing::SandboxTest {};

TEST_F(HeaderCellTest, CountsTheInvitationsWithTheFiguresInOrange) {
    const auto cell = sys::View::make<HeaderCell>("HeaderCell");
    EXPECT_EQ(cell->selectionStyle(), sys::TableViewCellSelectionStyle::None);
    const auto& title = *cell->titleLabel();
    EXPECT_EQ(title.text(), "已邀请 100 位好友，获得 200 女神花");
    EXPECT_EQ(title.frame(), (sys::Rect{20, 25, cell->bounds().width() - 40, 20}));
    const auto& text = *title.attributedText();
    const sys::Color orange{1.0, 0.5, 0.0, 1.0};
    std::string painted;
    // Turns the title into one mark per position: runs of 4, 3, 8, 3 and 4 make 22, so positions
    // count characters, not UTF-8 bytes.
    for (std::size_t at = 0; at < text.length(); ++at) {
        painted += text.colorAt(at) == orange ? 'o' : '-';
        EXPECT_EQ(text.fontAt(at)->pointSize, 16);
    }
    EXPECT_EQ(painted, "----ooo--------ooo----") << "the two figures only";

    const auto& note = *cell->noteLabel();
    EXPECT_EQ(note.text(), HeaderCell::kRewardNote);
    EXPECT_EQ(note.frame().origin, (sys::Point{20, title.frame().maxY()}));
    // Only a lower bound, as the fitted width depends on the font's measurements.
    EXPECT_GT(note.frame().width(), 0) << "sized to its text";
    EXPECT_EQ(note.font().pointSize, 14);
}

}  // namespace
