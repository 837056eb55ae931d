/*
 * Drives the profile completion screen through a scripted service, from signing in to the
 * requests, toasts and analytics events that result. The fixture launches the app, open signs a
 * user in and pushes the screen, and answerSaves prepares the reply to an edit. Replies are set up
 * before the tap that triggers the request, and the tests call settle or waitForSaves before they
 * look at results that arrive later.
 */
#include "account/UserGuideInfoModificationVC.h"

#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "account/InfoSelectTableVC.h"
#include "account/PersonalInfoInputVC.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextView.h"
#include "ui/LoadingView.h"

namespace {

// With sex 0 the voice row is present, and its timespan of 12 is shown as 12". There is no
// signature, so that row falls back to the placeholder, and the percentage puts the bar at 40.
constexpr const char* kCompletingGoddess =
    R"({"uid": "2001", "token": "t-2001", "sex": 0, "isFirst": "0",
    "edit_switch": "1", "percentage": "40", "voice": "http://v/1.amr", "timespan": "12"})";

class ProfileCompletionTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
    }

    // Signs in before the screen is made, because its rows and bar are read from the current user.
    std::shared_ptr<UserGuideInfoModificationVC> open(
        const std::string& user = kCompletingGoddess) {
        signIn(user);
        auto screen = sys::Object::make<UserGuideInfoModificationVC>();
        push(screen);
        return screen;
    }

    // The reply carries a whole user with the uid of the signed-in one, so it counts as hers. Its
    // percentage is the caller's choice, which lets a test tell the service's number from the
    // starting 40.
    void answerSaves(const char* percentage) {
        service.reply("POST", "/api/user/edit",
                      std::string(R"({"errCode": 200, "data": {"uid": "2001", "token": "t-2001",
                      "sex": 0, "hobbies": "读书", "percentage": ")") +
                          percentage + R"("}})");
    }
};

TEST_F(ProfileCompletionTest, RowsBarAndNoWayBack) {
    const auto screen = open();
    EXPECT_EQ(screen->title(), "完善资料");
    EXPECT_FALSE(screen->enableRightSwipe());
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    ASSERT_EQ(screen->infoArray().size(), 8u);
    EXPECT_EQ(screen->infoArray()[1],
              (PersonalInfoModificationVC::InfoRow{"签名", "还没有个性签名"}));
    EXPECT_EQ(screen->infoArray()[3], (PersonalInfoModificationVC::InfoRow{"喜欢的男生", "12\""}));
    EXPECT_EQ(screen->infoArray()[7].first, "范儿");
    EXPECT_EQ(screen->progressView()->frame(), (sys::Rect{65, 32, 190, 31}));
    EXPECT_EQ(screen->progressView()->trackHeight(), 15);
    EXPECT_FALSE(screen->progressView()->isUserInteractionEnabled());
    // The bar moves to its value with animation, so the value is read after settling.
    settle();
    EXPECT_DOUBLE_EQ(screen->progressView()->value(), 40);
    EXPECT_EQ(events(), std::vector<std::string>{"zc_6"});

    struct Case {
        const char* percentage;
        double value;
        const char* thumb;
    };
    // The cases sit on both sides of the thumb change at 100, and the empty text checks that a
    // missing percentage counts as 0.
    for (const Case& c :
         {Case{"99", 99, "icon_goddess_level_1"}, Case{"100", 100, "icon_goddess_level_2"},
          Case{"", 0, "icon_goddess_level_1"}}) {
        UserCenter::sharedInstance().currentUserInfo()->setPercent(std::string(c.percentage));
        screen->refreshPercentView();
        settle();
        EXPECT_DOUBLE_EQ(screen->progressView()->value(), c.value) << c.percentage;
        EXPECT_EQ(screen->progressView()->thumbImage()->name(), c.thumb) << c.percentage;
    }
}

TEST_F(ProfileCompletionTest, TextRowSavesAtOnceAndTheBarFollowsTheService) {
    const auto screen = open();
    answerSaves("75");
    // Row 6 is the hobbies row only while the voice row is in the list, as it is for this user.
    screen->tableView()->selectRow(sys::IndexPath::forRow(6, 0));
    settle(0.5);
    const auto input = std::dynamic_pointer_cast<PersonalInfoInputVC>(topScreen());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->title(), "爱好");
    input->textView()->setText("读书");
    input->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_TRUE(waitForSaves(*screen, 1));
    settle();
    // The bar goes from 40 to 75, a number found only in the reply, so the screen cannot have
    // worked it out itself.
    EXPECT_DOUBLE_EQ(screen->progressView()->value(), 75);
    EXPECT_EQ(screen->infoArray()[6].second, "读书");
    EXPECT_EQ(events(), (std::vector<std::string>{"zc_6", "zc_6"})) << "again on the way back";
}

TEST_F(ProfileCompletionTest, PictureShowsAtOnceAndUploadsWithTheTokenOnly) {
    const auto screen = open();
    // The upload is made to fail, so the test covers both the early display of the picture and
    // what remains after the error.
    service.reply("POST", "/api/user/edit", R"({"errCode": 500, "errMsg": "上传失败"})");
    screen->tableView()->selectRow(sys::IndexPath::forRow(0, 0));
    settle();
    const auto picker =
        std::dynamic_pointer_cast<sys::ImagePicker>(navigator()->presentedViewController());
    ASSERT_TRUE(picker);
    const auto picture = sys::Image::blank({30, 30}, 1, sys::Color::rgb255(10, 10, 200));
    picker->pickImageForTesting(picture);
    // Checked without waiting: the picture is stored in the picker's callback, before any reply.
    EXPECT_EQ(screen->selImage(), picture);
    ASSERT_TRUE(waitForSaves(*screen, 1));
    settle(0.5);  // the dismissal, while the toast still shows
    EXPECT_FALSE(navigator()->presentedViewController());
    EXPECT_EQ(toasts(), std::vector<std::string>{"上传失败"});
    const auto request = lastRequest("POST", "/api/user/edit");
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "token") << "no public parameters, no signature";
    EXPECT_EQ(request.parts[1].name, "photo");
    EXPECT_EQ(request.parts[1].contentType, "image/jpeg");
    // Asks for a fresh cell, which takes its image from selImage_ and not from a URL, since this
    // user has none.
    const auto cell = screen->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(0, 0));
    const auto shown = std::dynamic_pointer_cast<sys::ImageView>(cell->accessoryView());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image(), picture) << "the picture stays after a failed upload";
}

TEST_F(ProfileCompletionTest, StarPickerClosedWithoutAChoiceSendsNothing) {
    service.reply("GET", "/api/pub/star_list",
                  R"({"errCode": 200, "data": {"list": [{"id": "1", "name": "白羊"}]}})");
    const auto screen = open();
    screen->tableView()->selectRow(sys::IndexPath::forRow(5, 0));
    settle();
    const auto picker = std::dynamic_pointer_cast<InfoSelectTableVC>(topScreen());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "星座");
    // Leaves the list without choosing, so the callback that would call editRow is never run and
    // no edit is posted.
    picker->navback();
    settle();
    EXPECT_TRUE(service.requests("POST", "/api/user/edit").empty());
}

TEST_F(ProfileCompletionTest, ConfirmEndsOnboardingWithoutARequest) {
    const auto screen = open();
    screen->confirmButtonClicked();
    settle();
    // The home screen is now the first in the stack, so onboarding has been replaced and not just
    // covered.
    EXPECT_EQ(navigator()->viewControllers().front()->className(), "GoddessHomeVC");
    EXPECT_EQ(events(), (std::vector<std::string>{"zc_6", "zc_5"}));
    // Edits are posted when they are made, so confirming has nothing left to send.
    EXPECT_TRUE(service.requests("POST", "/api/user/edit").empty());
}

}  // namespace
