/*
 * Checks the emoji panel's layout and the reports it sends to its delegate. One test compares
 * frames worked out for a 320 by 200 panel; the other fires the keys' touch events directly and
 * reads what a recording delegate collected.
 */
#include "chat/DXFaceView.h"

#include <gtest/gtest.h>

#include "chat/Emoji.h"
#include "platform/uikit/Button.h"
#include "testing/SandboxTest.h"

namespace {

// Keeps the insert and delete reports in order of arrival, and only counts the sends.
struct FaceReports : DXFaceDelegate {
    std::vector<std::pair<std::optional<std::string>, bool>> selected;
    int sends = 0;
    void selectedFacialView(const std::optional<std::string>& string, bool isDelete) override {
        selected.emplace_back(string, isDelete);
    }
    void sendFace() override { ++sends; }
};

class DXFaceViewTest : public testing::SandboxTest {};

sys::Rect frameOf(const sys::View& view) {
    return view.frame();
}

TEST_F(DXFaceViewTest, TheGridFillsFourRowsAndThreeCellsBesideTheKeys) {
    const auto panel = sys::View::make<DXFaceView>(sys::Rect{0, 50, 320, 200});
    const auto& grid = *panel->facialView();
    // Less 5 points on each side, 320 by 200 leaves 310 by 190. The frames below fit 8 columns of
    // 38.75 and 5 rows of 38.
    EXPECT_EQ(frameOf(grid), (sys::Rect{5, 5, 310, 190}));
    const auto deleteKey = panel->facialView()->viewWithTag(FacialView::kDeleteTag);
    ASSERT_TRUE(deleteKey);
    // Last column, last row: 7 * 38.75 = 271.25 and 4 * 38 = 152.
    EXPECT_EQ(deleteKey->frame(), (sys::Rect{271.25, 152, 38.75, 38}));
    const auto send = panel->findByText("发送");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->frame(), (sys::Rect{222.5, 157, 48.75, 28}));
    const auto last = panel->facialView()->viewWithTag(34);
    ASSERT_TRUE(last);
    // Tags count from 0: 34 = 4 * 8 + 2, so row 4, column 2.
    EXPECT_EQ(last->frame().origin, (sys::Point{2 * 38.75, 4 * 38}));
    // 35 emoji plus the send and delete keys.
    EXPECT_EQ(panel->facialView()->findAll<sys::Button>().size(), 37u);
}

TEST_F(DXFaceViewTest, TapsReachTheBarAsInsertDeleteAndSend) {
    const auto panel = sys::View::make<DXFaceView>(sys::Rect{0, 50, 320, 200});
    // The panel holds its delegate weakly, so this pointer has to live through the taps.
    auto reports = std::make_shared<FaceReports>();
    panel->setDelegate(reports);
    std::static_pointer_cast<sys::Button>(panel->facialView()->viewWithTag(10))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    std::static_pointer_cast<sys::Button>(panel->facialView()->viewWithTag(FacialView::kDeleteTag))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    std::static_pointer_cast<sys::Button>(panel->findByText("发送"))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    // Stops the test here if a report is missing, before the indexing below.
    ASSERT_EQ(reports->selected.size(), 2u);
    EXPECT_EQ(reports->selected[0], std::make_pair(std::optional(Emoji::allEmoji()[10]), false));
    EXPECT_EQ(reports->selected[1], std::make_pair(std::optional<std::string>(), true));
    EXPECT_EQ(reports->sends, 1);

    const std::string face = Emoji::allEmoji()[0];
    EXPECT_TRUE(panel->stringIsFace(face));
    EXPECT_FALSE(panel->stringIsFace(face + "a"));
    EXPECT_FALSE(panel->stringIsFace("a"));
}

}  // namespace
