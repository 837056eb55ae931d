/*
 * Drives the size editor against a scripted service and checks what it shows, what it sends and
 * what ends up in the user record. The tests differ in how complete the record is at the start and
 * in whether the load and the save succeed, fail or are held back. Most of them push the screen
 * directly; the late-answer test opens it from the editor's row, so that the opener's own block is
 * exercised too. Held replies let a test act between a request and its answer.
 */
#include "wardrobe/MensSizeVC.h"

#include <gtest/gtest.h>

#include <functional>

#include "homes/MensInfoModificationVC.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "ui/AHKSlider.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Adds a way to push the screen with a block that notes whether the screen was still on top when
// it ran.
class MensSizeVCTest : public WardrobeTest {
protected:
    std::shared_ptr<MensSizeVC> push() {
        auto screen = sys::ViewController::make<MensSizeVC>();
        // The block holds the screen weakly, because the screen stores the block; a strong pointer
        // would keep the screen alive through itself.
        screen->setBlock([this, screen = std::weak_ptr<MensSizeVC>(screen)] {
            blockRanOnTop = navigator->topViewController() == screen.lock();
        });
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    // Stays empty until the block runs, so a block that never ran is told apart from one that ran
    // after the screen had left.
    std::optional<bool> blockRanOnTop;
};

// Only the height is on record, so the screen has to ask the service for the rest.
TEST_F(MensSizeVCTest, APartialRecordIsCompletedFromTheServiceAndTheSaveIsKept) {
    auto user = signIn(1);
    user->setHeight(std::string("178"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    // Each field takes another path: the empty height falls back to the record, the weight comes
    // as text, and the age comes as a number that must be read as the text 1991.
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
    // Checked before settling: confirm itself disables the button, without waiting for the answer.
    EXPECT_FALSE(screen->confirmItem()->isEnabled());
    settle();
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "height"), "178");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "age"), "1991");
    EXPECT_FALSE(sent("GET", MensSizeVC::kSavePath, "price_type"));
    EXPECT_EQ(blockRanOnTop, true) << "the opener hears before the screen leaves";
    // The pop is animated, so the clock is moved on before the stack is looked at.
    clock().advance(1);
    loop().runUntilIdle();
    EXPECT_NE(navigator->topViewController(), screen);
    UserCenter::sharedInstance().resetForTesting();  // read back from the file
    const auto kept = UserCenter::sharedInstance().currentUserInfo();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->weight(), "66");
    EXPECT_EQ(kept->age(), "1991");
}

// Neither the record nor the service gives a size here, so the sliders' starting positions of 170,
// 80 and 1985 are shown and sent.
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
    // The single entry shows that the refused load raised no message of its own; only the save's
    // text appears.
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
    EXPECT_EQ(navigator->topViewController(), screen);
    // A refused save must leave the record as it was, here without a height.
    EXPECT_TRUE(UserCenter::sharedInstance().currentUserInfo()->height().empty());
}

// Height and age are on record and the weight is not, so a failed load has to leave 178 and 1991
// in place beside a weight taken from its slider.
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

// A size save belongs to the session it went out under. While that stands, his record and the
// opener's 尺码 row take the sizes sent, whether or not he stayed on the screen; once he signed
// out, or another man signed in, the record here, the row and the screens stay as they are
// (the service kept the sizes for the man who sent them).
TEST_F(MensSizeVCTest, ASaveAnsweredLateActsOnlyWhileItsSessionStands) {
    // Logs out first, so each call begins a new session. It serves both as the start of every case
    // and as the switch to another man in the last one.
    const auto signInMan = [](const char* uid, const char* height) {
        UserCenter::sharedInstance().logout();
        auto user = AppWindowTest::signIn(uid, "林默", 1);
        user->setHeight(std::string(height));
        user->setWeight(std::string("77"));
        user->setAge(std::string("1988"));
        UserCenter::sharedInstance().saveCurrentUser(user);
    };
    // meanwhile gets the test's own pointer by reference, so that a case can let go of the screen.
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<MensSizeVC>&)> meanwhile;
        const char* userAfter;    // "" signed out
        const char* heightAfter;  // the signed-in user's, in memory and in his file
        const char* rowAfter;     // the editor's 尺码 row
        bool sizeScreenOnTop;
    };
    // Each case starts from 181 and sends 175. The first two end with 175 in record and row. In
    // the last two the row keeps 181, while the record is gone or holds the other man's 190.
    const Case cases[] = {
        {"he stayed", [](auto&) {}, kManID, "175", " 175cm 77kg 1988年", false},
        {"he went back to the editor",
         [this](auto& screen) {
             // The test drops its own pointer as well, so that it does not keep the popped screen
             // alive.
             navigator->popViewControllerAnimated(false);
             screen.reset();
         },
         kManID, "175", " 175cm 77kg 1988年", false},
        {"he signed out", [](auto&) { UserCenter::sharedInstance().logout(); }, "", "",
         " 181cm 77kg 1988年", true},
        {"another man signed in", [&](auto&) { signInMan("1002", "190"); }, "1002", "190",
         " 181cm 77kg 1988年", true},
    };
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":200,"data":{}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases leave the size screen on the stack, so each round starts again from
        // the root.
        navigator->popToRootViewControllerAnimated(false);
        signInMan(kManID, "181");
        const auto editor = sys::ViewController::make<MensInfoModificationVC>();
        navigator->pushViewController(editor, false);
        editor->tableView()->selectRow(sys::IndexPath::forRow(MensInfoModificationVC::kSizeRow, 0));
        clock().advance(1);
        loop().runUntilIdle();
        auto screen = std::dynamic_pointer_cast<MensSizeVC>(navigator->topViewController());
        ASSERT_TRUE(screen);
        // The move is made in code, so the action is sent by hand; it runs heightChanged, which
        // puts 175 into values_. The record is complete, so no load competes with it.
        screen->slider(0)->setValue(175, false);
        screen->slider(0)->sendActions(sys::ControlEvent::ValueChanged);
        // Held before confirm, so that the answer cannot arrive until the case has made its
        // change.
        service.hold("GET", MensSizeVC::kSavePath);
        screen->confirm();
        // The request must have reached the service under the first session before that session is
        // changed.
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", MensSizeVC::kSavePath) == 1; }));
        c.meanwhile(screen);
        service.release("GET", MensSizeVC::kSavePath);
        settle();
        clock().advance(1);
        loop().runUntilIdle();

        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        // Used twice, on the record in memory and on the one read from the file. No user gives an
        // empty text, which matches the signed-out case.
        const auto height = [] {
            const auto user = UserCenter::sharedInstance().currentUserInfo();
            return user ? user->height() : std::string();
        };
        EXPECT_EQ(height(), c.heightAfter);
        const auto& rows = editor->infoArray();
        // Stops the test before the row is indexed in a list that is too short.
        ASSERT_GT(rows.size(), MensInfoModificationVC::kSizeRow) << "the editor lost its rows";
        EXPECT_EQ(rows[MensInfoModificationVC::kSizeRow].second, c.rowAfter);
        // The pointer is tested first, because the second case has emptied it.
        EXPECT_EQ(screen && navigator->topViewController() == screen, c.sizeScreenOnTop);
        UserCenter::sharedInstance().resetForTesting();  // read back from the file
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        EXPECT_EQ(height(), c.heightAfter);
    }
}

// While a partial record is completed from the service, he sees the record's values (a missing
// one where its slider stands), and a save meanwhile sends exactly those.
TEST_F(MensSizeVCTest, WhileAPartialRecordLoadsTheScreenShowsAndSavesTheRecordsValues) {
    auto user = signIn(1);
    user->setHeight(std::string("178"));
    UserCenter::sharedInstance().saveCurrentUser(user);
    service.hold("GET", MensSizeVC::kLoadPath);
    service.reply("GET", MensSizeVC::kSavePath, R"({"errCode":200,"data":{}})");
    const auto screen = push();
    // With the load waiting at the service, the labels below can only come from the record and the
    // sliders.
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", MensSizeVC::kLoadPath) == 1; }));
    EXPECT_EQ(screen->label(0)->text(), "178");
    EXPECT_EQ(screen->label(1)->text(), "80");
    EXPECT_EQ(screen->label(2)->text(), "1985");
    screen->confirm();
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.requests("GET", MensSizeVC::kSavePath).size() == 1; }));
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "height"), "178");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "weight"), "80");
    EXPECT_EQ(sent("GET", MensSizeVC::kSavePath, "age"), "1985");
    // The held load is answered and settled before the test ends.
    service.release("GET", MensSizeVC::kLoadPath);
    settle();
}

// With all three sizes on record, initializeData returns before the download, so no load may be
// counted.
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
