#include "wardrobe/MensSizeVC.h"

#include <gtest/gtest.h>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "ui/AHKSlider.h"
#include "wardrobe/WardrobeTest.h"

namespace {

class MensSizeVCTest : public WardrobeTest {
protected:
    std::shared_ptr<MensSizeVC> push() {
        auto screen = sys::ViewController::make<MensSizeVC>();
        screen->setBlock([this, screen = std::weak_ptr<MensSizeVC>(screen)] {
            blockRanOnTop = navigator->topViewController() == screen.lock();
        });
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    std::optional<bool> blockRanOnTop;
};

TEST_F(MensSizeVCTest, APartialRecordIsCompletedFromTheServiceAndTheSaveIsKept) {
    auto user = signIn(1);
    user->setHeight(std::string("178"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    service.reply("GET", MensSizeVC::kLoadPath,
                  R"({"errCode":200,"data":{"height":"","weight":"66","age":1991}})");
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":200,"data":{}})");
    const auto screen = push();
    settle();
    EXPECT_EQ(sent("GET", MensSizeVC::kLoadPath, "uid"), kManID);
    EXPECT_EQ(screen->height(), "178") << "the record fills what the service lacks";
    EXPECT_EQ(screen->weight(), "66");
    EXPECT_EQ(screen->age(), "1991");
    EXPECT_EQ(screen->label(2)->text(), "1991");

    screen->confirm();
    EXPECT_FALSE(screen->confirmItem()->isEnabled());
    settle();
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "height"), "178");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "age"), "1991");
    EXPECT_FALSE(sent("GET", MensSizeVC::kSavePath, "price_type"));
    EXPECT_EQ(blockRanOnTop, true) << "the opener hears before the screen leaves";
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_NE(navigator->topViewController(), screen);
    UserCenter::sharedInstance().resetForTesting();  // read back from the file
    const auto kept = UserCenter::sharedInstance().currentUserInfo();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->weight(), "66");
    EXPECT_EQ(kept->age(), "1991");
}

TEST_F(MensSizeVCTest, WithAFailedLoadTheSaveSendsWhatTheSlidersShow) {
    signIn(1);
    service.reply("GET", MensSizeVC::kLoadPath, R"({"errCode":500,"errMsg":"服务器忙"})");
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":500,"errMsg":"保存失败"})");
    const auto screen = push();
    settle();
    EXPECT_EQ(screen->label(0)->text(), "170");
    screen->confirm();
    settle();
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "height"), "170");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "weight"), "80");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "age"), "1985");
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
    EXPECT_EQ(navigator->topViewController(), screen);
    EXPECT_TRUE(UserCenter::sharedInstance().currentUserInfo()->height().empty());
}

TEST_F(MensSizeVCTest, WithAFailedLoadTheRecordsOwnValuesStand) {
    auto user = signIn(1);
    user->setHeight(std::string("178"));
    user->setAge(std::string("1991"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    service.reply("GET", MensSizeVC::kLoadPath, R"({"errCode":500,"errMsg":"服务器忙"})");
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":200,"data":{}})");
    const auto screen = push();
    settle();
    EXPECT_EQ(screen->label(0)->text(), "178");
    EXPECT_EQ(screen->slider(2)->value(), 1991);
    screen->confirm();
    settle();
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "height"), "178");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "weight"), "80") << "the missing one as shown";
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "age"), "1991");
}

TEST_F(MensSizeVCTest, ASaveAnsweredAfterTheScreenWentStillBecomesHisRecord) {
    auto user = signIn(1);
    user->setHeight(std::string("181"));
    user->setWeight(std::string("77"));
    user->setAge(std::string("1988"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":200,"data":{}})");
    auto screen = push();
    settle();
    screen->slider(0)->setValue(175, false);
    screen->slider(0)->sendActions(sys::ControlEvent::ValueChanged);
    service.hold("GET", MensSizeVC::kSavePath);
    screen->confirm();
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", MensSizeVC::kSavePath) == 1; }));
    navigator->popViewControllerAnimated(false);
    screen.reset();
    service.release("GET", MensSizeVC::kSavePath);
    settle();
    EXPECT_EQ(blockRanOnTop, std::nullopt) << "the opener's reaction went with the screen";
    UserCenter::sharedInstance().resetForTesting();  // read back from the file
    const auto kept = UserCenter::sharedInstance().currentUserInfo();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->height(), "175");
    EXPECT_EQ(kept->weight(), "77");
}

TEST_F(MensSizeVCTest, ACompleteRecordIsShownWithoutAsking) {
    auto user = signIn(1);
    user->setHeight(std::string("181"));
    user->setWeight(std::string("77"));
    user->setAge(std::string("1988"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    const auto screen = push();
    settle();
    EXPECT_TRUE(service.requests("GET", MensSizeVC::kLoadPath).empty());
    EXPECT_EQ(screen->slider(0)->value(), 181);
    EXPECT_EQ(screen->label(1)->text(), "77");
}

}  // namespace
