/*
 * Runs the style panel against a fake service with generated lists of styles and checks the
 * sheet's height, the marked cell, the save's parameters and the completion's answer. The cases
 * differ in who is signed in and in whether the saved id is in the list. Settling the loop lets
 * the load in, so it comes before the grid is checked or the button is pressed.
 */
#include "wardrobe/PrivateStyleView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/Button.h"
#include "wardrobe/StyleSelectedCell.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Builds a load reply with ids k1 up to k<count> and the given saved id, which need not be in the
// list: styles(3, "k9") offers k1 to k3 while k9 is saved.
std::string styles(int count, const std::string& kid) {
    std::string list;
    for (int i = 1; i <= count; ++i) {
        list += (i > 1 ? "," : "") + std::string(R"({"id":"k)") + std::to_string(i) +
                R"(","name":"风格)" + std::to_string(i) + R"(","photo":""})";
    }
    return R"({"errCode":200,"data":{"kid":")" + kid + R"(","list":[)" + list + "]}}";
}

class PrivateStyleViewTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        service.reply("GET", PrivateStyleView::kSavePath, R"({"errCode":200,"data":{}})");
    }
};

TEST_F(PrivateStyleViewTest, TheManAnswersWithTheStyleHeTapped) {
    signIn(1);
    service.reply("GET", PrivateStyleView::kLoadPath, styles(4, "k2"));
    const auto panel = open<PrivateStyleView>();
    settle();
    // Four styles need two rows: 140 + 2 * 120.
    EXPECT_DOUBLE_EQ(panel->animationView()->frame().height(), 380);
    EXPECT_DOUBLE_EQ(panel->animationView()->frame().maxY(), window()->bounds().height());
    // Forces the layout so that the grid has made its cells before one is asked for.
    panel->collectionView()->layoutIfNeeded();
    // Item 1 is the second style, k2, which the reply named as saved.
    const auto marked = std::dynamic_pointer_cast<StyleSelectedCell>(
        panel->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(std::dynamic_pointer_cast<StyleModelItem>(marked->modelItem())->isSel());

    // Calls the delegate method directly in place of a touch; item 3 is k4.
    panel->didSelectItemAtIndexPath(*panel->collectionView(), sys::IndexPath::forItem(3, 0));
    EXPECT_EQ(panel->selKid(), "k4");
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(sent("GET", PrivateStyleView::kSavePath, "kid"), "k4");
    EXPECT_EQ(sent("GET", PrivateStyleView::kSavePath, "token"), kToken);
    EXPECT_EQ(sent("GET", PrivateStyleView::kSavePath, "goddess_uid"), kGoddessID);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, sys::Value::dictionary({{"kid", "k4"}, {"name", "风格4"}}));
}

TEST_F(PrivateStyleViewTest, ASavedStyleNoLongerOfferedAsksForAChoice) {
    signIn(1);
    service.reply("GET", PrivateStyleView::kLoadPath, styles(3, "k9"));
    const auto panel = open<PrivateStyleView>();
    settle();
    // Three styles fit one row: 140 + 120.
    EXPECT_DOUBLE_EQ(panel->animationView()->frame().height(), 260);
    // The id k9 is set but not offered, so the confirm must ask for a choice and leave the panel
    // open.
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts(), std::vector<std::string>{PrivateStyleView::kNoChoiceMessage});
    EXPECT_TRUE(service.requests("GET", PrivateStyleView::kSavePath).empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(onWindow(panel));
}

TEST_F(PrivateStyleViewTest, AGoddessSeesHisStyleAndCloses) {
    signIn(0);
    service.reply("GET", PrivateStyleView::kLoadPath, styles(2, "k1"));
    const auto panel = open<PrivateStyleView>();
    settle();
    EXPECT_EQ(panel->titleLabel()->text(), PrivateStyleView::kReadOnlyTitle);
    EXPECT_EQ(panel->confirmButton()->title(), PrivateBaseView::kCloseTitle);
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);
    EXPECT_TRUE(service.requests("GET", PrivateStyleView::kSavePath).empty());
}

}  // namespace
