/*
 * Drives the clothing panel against a scripted service and checks what it shows, what it posts and
 * what answer it hands back. Each test signs in a user (1 for the man, 0 for the goddess), scripts
 * the replies before opening the panel, since opening starts the load, and calls settle() to let
 * them arrive. The panel's results gather in answers.
 */
#include "wardrobe/PrivateClothingView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/uikit/Button.h"
#include "wardrobe/WardrobeTest.h"

namespace {

constexpr const char* kSaved = R"({"errCode":200,"data":{}})";

// Hot "卫衣" (11) and "风衣" (12, no name); the tree holds 12 "长风衣" and 13 "衬衫".
std::string listReply(const std::string& tid) {
    // tid goes in unquoted, so the caller picks its JSON kind: 11 makes a number, "\"12\"" a
    // string. The "x" in the hot list is no dictionary and has to be dropped on conversion.
    return R"({"errCode":200,"data":{"tid":)" + tid +
           R"(,"hotlist":[{"tid":"11","name":"卫衣"},{"tid":"12","name":""},"x"],)"
           R"("list":[{"tid":"1","name":"上装","sub_list":[{"tid":"12","name":"长风衣"},)"
           R"({"tid":"13","name":"衬衫"},{"tid":"11","name":"连帽卫衣"}]}]}})";
}

class PrivateClothingViewTest : public WardrobeTest {};

TEST_F(PrivateClothingViewTest, TheSavedNameComesFromTheHotListThenTheTree) {
    signIn(1);
    service.reply("POST", PrivateClothingView::kSavePath, kSaved);
    struct Case {
        std::string json;
        std::string tid;
        std::string name;
    };
    // In both (the hot list wins), tree only, hot with an empty name (the tree decides), nowhere.
    for (const Case& c : {Case{"11", "11", "卫衣"}, Case{"13", "13", "衬衫"},
                          Case{"\"12\"", "12", "长风衣"}, Case{"99", "99", ""}}) {
        // The vector outlives the round, so it is emptied to let the size check of 1 below count
        // this panel's answer alone.
        answers.clear();
        service.reply("GET", PrivateClothingView::kLoadPath, listReply(c.json));
        const auto panel = open<PrivateClothingView>();
        settle();
        EXPECT_EQ(panel->selTid(), c.tid) << "a number reads as its text";
        EXPECT_EQ(panel->categoryView()->selTid(), c.tid);
        // Two of the three scripted hot entries remain: "x" is left out.
        EXPECT_EQ(panel->hotArray().size(), 2u);
        panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
        settle();
        ASSERT_EQ(answers.size(), 1u) << c.tid;
        EXPECT_FALSE(answers[0].cancelled);
        EXPECT_EQ(answers[0].result, sys::Value::dictionary({{"tid", c.tid}, {"name", c.name}}));
    }
    // Requests pile up over the four rounds; at(0) is the first one, which sent 11.
    const auto save = service.requests("POST", PrivateClothingView::kSavePath).at(0);
    EXPECT_EQ(save.formValue("tid"), "11");
    EXPECT_EQ(save.formValue("token"), kToken);
    EXPECT_EQ(save.formValue("goddess_uid"), kGoddessID);
}

TEST_F(PrivateClothingViewTest, AChoiceIsNeededAndABlankCellKeepsThePreviousOne) {
    signIn(1);
    service.reply("GET", PrivateClothingView::kLoadPath,
                  R"({"errCode":200,"data":{"hotlist":[{"tid":"11","name":"卫衣"}],"list":[]}})");
    service.reply("POST", PrivateClothingView::kSavePath, kSaved);
    // Opened without a goddess id, which is why goddess_uid is missing from the save checked
    // below.
    const auto panel = open<PrivateClothingView>("");
    settle();
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts(), std::vector<std::string>{PrivateClothingView::kNoChoiceMessage});
    EXPECT_TRUE(service.requests("POST", PrivateClothingView::kSavePath).empty());

    panel->goodsAllCategoryViewSelectedItem(panel->hotArray()[0]);
    // A fresh category has an empty tid, like a blank cell, and must not wipe out the 11 just
    // chosen.
    panel->goodsAllCategoryViewSelectedItem(std::make_shared<GoodsCategory_second>());
    EXPECT_EQ(panel->selTid(), "11");
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_FALSE(sent("POST", PrivateClothingView::kSavePath, "goddess_uid"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result["name"].asString(), "卫衣");
}

TEST_F(PrivateClothingViewTest, TheAnswerNamesWhatTheSaveSent) {
    signIn(1);
    service.reply("GET", PrivateClothingView::kLoadPath, listReply("11"));
    service.reply("POST", PrivateClothingView::kSavePath, kSaved);
    // Holding the reply keeps the save under way, so that the choice can change between sending
    // and answering.
    service.hold("POST", PrivateClothingView::kSavePath);
    const auto panel = open<PrivateClothingView>();
    settle();
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("POST", PrivateClothingView::kSavePath) == 1; }));
    // He now picks 12; an answer built from selTid_ on arrival would name that one instead of 11.
    panel->goodsAllCategoryViewSelectedItem(panel->hotArray()[1]);
    service.release("POST", PrivateClothingView::kSavePath);
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, sys::Value::dictionary({{"tid", "11"}, {"name", "卫衣"}}));
}

TEST_F(PrivateClothingViewTest, AGoddessSeesHisChoiceAndCloses) {
    signIn(0);
    service.reply("GET", PrivateClothingView::kLoadPath, listReply("\"13\""));
    const auto panel = open<PrivateClothingView>();
    settle();
    EXPECT_EQ(panel->titleLabel()->text(), PrivateClothingView::kReadOnlyTitle);
    EXPECT_EQ(panel->categoryView()->selTid(), "13");
    EXPECT_DOUBLE_EQ(panel->animationView()->frame().height(), 448);
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // Closing answers at once, without a request, so no settle() is needed before this check.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);
    EXPECT_TRUE(service.requests("POST", PrivateClothingView::kSavePath).empty());
}

}  // namespace
