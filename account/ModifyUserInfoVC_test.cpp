/*
 * Drives the profile form through its own controls against a fake service, and checks what it
 * sends, stores, shows and opens next. The fixture launches the app and sets up a successful reply
 * for a man; a test that needs another outcome replaces that reply before it confirms. The user is
 * signed in before the screen is created, because the form fills itself from the signed-in record
 * as it loads. Uploads finish asynchronously, so the tests wait for a new top screen or a toast
 * before they check results.
 */
#include "account/ModifyUserInfoVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "account/AccountTestSupport.h"
#include "account/LoginVC.h"
#include "account/SessionCases.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/ImageDownloader.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ProgressHUD.h"
#include "shell/XAuthSign.h"

namespace {

// The reply of "api/user/edit" for a user of `sex`.
std::string edited(const char* sex) {
    // The sex goes in as raw JSON, so the caller supplies the quotes: "\"2\"" yields the string
    // "2". The uid matches the default user of open(), since a reply about another user would be
    // refused.
    return std::string(
               R"({"errCode": 200, "data": {"uid": "3001", "token": "t-3001", "isFirst": "1",
        "nickname": "小米", "sex": )") +
           sex + "}}";
}

class BasicProfileTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
        service.reply("POST", "/api/user/edit", edited("\"1\""));
    }

    // The default record has no avatar, nickname or gender, so a form opened with it fails the
    // first check.
    std::shared_ptr<ModifyUserInfoVC> open(
        std::string_view user = R"({"uid": "3001", "token": "t-3001", "isFirst": "1"})") {
        signIn(user);
        auto screen = sys::Object::make<ModifyUserInfoVC>();
        push(screen);
        return screen;
    }

    void pickPhoto(ModifyUserInfoVC& screen) {
        // Setting the state to Ended stands in for a finished tap, the one state the form's
        // handler acts on.
        const auto tap = screen.avatarView()->gestureRecognizers().front();
        tap->setState(sys::GestureRecognizerState::Ended);
        settle();
        const auto picker =
            std::dynamic_pointer_cast<sys::ImagePicker>(screen.presentedViewController());
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing());
        picker->pickImageForTesting(
            sys::Image::blank({40, 40}, 1, sys::Color::rgb255(200, 20, 20)));
        settle();
    }

    // Goes through the real sheet, so the title may also be that of the cancel item.
    void chooseGender(ModifyUserInfoVC& screen, const std::string& title) {
        screen.genderButton()->sendActions(sys::ControlEvent::TouchUpInside);
        settle();
        pressSheetButton(title);
    }

    void confirm(ModifyUserInfoVC& screen) {
        screen.confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    }

    // Confirms, waits for the next screen and answers whether the upload had an avatar part.
    bool confirmAndSendAvatar(const std::shared_ptr<ModifyUserInfoVC>& screen) {
        confirm(*screen);
        // An EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return topScreen() != screen; }));
        settle();
        const auto parts = lastRequest("POST", "/api/user/edit").parts;
        return std::any_of(parts.begin(), parts.end(),
                           [](const auto& part) { return part.name == "avatar"; });
    }
};

TEST_F(BasicProfileTest, ChecksAvatarNicknameAndGenderInThatOrder) {
    const auto screen = open();
    EXPECT_EQ(screen->genderButton()->title(), ModifyUserInfoVC::kGenderWarning);
    confirm(*screen);
    EXPECT_EQ(toasts(), std::vector<std::string>{ModifyUserInfoVC::kNoAvatar});
    pickPhoto(*screen);
    EXPECT_TRUE(screen->avatarLabel()->isHidden());
    // Lets the previous toast run out, so that the list compared next holds the new message alone.
    clock().advance(2);
    confirm(*screen);
    EXPECT_EQ(toasts(), std::vector<std::string>{ModifyUserInfoVC::kNoNickname});
    screen->nicknameField()->setText("  ");
    clock().advance(2);
    confirm(*screen);
    EXPECT_EQ(toasts(), std::vector<std::string>{ModifyUserInfoVC::kNoGender})
        << "blanks are a nickname";
    chooseGender(*screen, "取消");
    EXPECT_EQ(screen->genderType(), -1) << "cancel changes nothing";
    // None of the refused confirms reached the service.
    EXPECT_TRUE(service.requests("POST", "/api/user/edit").empty());
}

TEST_F(BasicProfileTest, UploadsThePickedPhotoWithSignedFieldsAndGoesToTheStyleOfTheRole) {
    const auto screen = open();
    pickPhoto(*screen);
    screen->nicknameField()->setText("小米");
    chooseGender(*screen, "女");
    EXPECT_EQ(screen->genderButton()->title(), "女");
    chooseGender(*screen, "男");
    confirm(*screen);
    // Lets the upload start without waiting for its end: the progress display must be looked up
    // while the request is still under way.
    loop().runUntilIdle();
    const auto hud = sys::ProgressHUD::HUDForView(screen->view());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), ModifyUserInfoVC::kSaving);

    ASSERT_TRUE(waitFor([&] { return topScreen() != screen; }));
    settle();
    EXPECT_EQ(topScreen()->className(), "MensStyleVC");
    const auto request = lastRequest("POST", "/api/user/edit");
    sys::Dictionary fields;
    std::optional<testing::RecordedPart> avatar;
    // The avatar is the part with a file name; the others are plain form fields and are gathered
    // for the signature check.
    for (const auto& part : request.parts) {
        if (part.fileName.empty())
            fields.set(part.name, part.bytes);
        else
            avatar = part;
    }
    EXPECT_EQ(fields["nickname"], sys::Value("小米"));
    EXPECT_EQ(fields["sex"], sys::Value("1")) << "the last choice counts";
    EXPECT_EQ(fields["token"], sys::Value("t-3001"));
    // Signs a copy of the received fields again and compares the results. The old signature is
    // removed first, because the form had none when it signed.
    sys::Dictionary unsigned_ = fields;
    unsigned_.remove("s");
    EXPECT_EQ(XAuthSign::encryptionWithValueParams(unsigned_)["s"], fields["s"]);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->name, "avatar");
    EXPECT_EQ(avatar->fileName, "avatar");
    EXPECT_EQ(avatar->contentType, "image/jpeg");
    // Decoding shows that the part holds a real picture and not just a JPEG content type.
    EXPECT_TRUE(sys::Image::decode(sys::Data(avatar->bytes.begin(), avatar->bytes.end())));
    EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->nickName(), "小米");
    EXPECT_FALSE(sys::ProgressHUD::HUDForView(screen->view()));
    // zc_1 again when the picker closes; the style screen's own event as it appears.
    EXPECT_EQ(events(), (std::vector<std::string>{"zc_1", "zc_1", "zc_2", "zc_7"}));
}

TEST_F(BasicProfileTest, KnownAvatarAndNicknameNeedOnlyAGender) {
    const auto jpeg = sys::Image::blank({20, 20}, 1, sys::Color::rgb255(0, 120, 0))->jpegData(0.9);
    // The form asks for a resized avatar, so the reply is set up under the path with the size
    // suffix, not under the one in the record.
    service.reply("GET", "/me.jpg-w190",
                  testing::FakeReply{std::string(jpeg.begin(), jpeg.end()), 200, "image/jpeg"}.body,
                  200, "image/jpeg");
    const auto screen = open(R"({"uid": "3001", "token": "t-3001", "isFirst": "1",
        "nickname": "微信用户", "avatar": ")" +
                             service.baseUrl() + R"(/me.jpg"})");
    EXPECT_EQ(screen->nicknameField()->text(), "微信用户");
    EXPECT_TRUE(screen->avatarLabel()->isHidden());
    // Confirming before the download ends would send no avatar part, so the wait is needed for the
    // check below.
    ASSERT_TRUE(waitFor([&] { return screen->image() != nullptr; })) << "the avatar downloads";
    chooseGender(*screen, "女");
    service.reply("POST", "/api/user/edit", edited("\"0\""));
    EXPECT_TRUE(confirmAndSendAvatar(screen)) << "the downloaded avatar goes up like a picked one";
    EXPECT_EQ(topScreen()->className(), "GoddessStyleVC");
}

// His avatar, downloaded to go up as his picture, is kept only while the session that asked for
// it stands: one that comes after he signed out is nobody's picture to send.
TEST_F(BasicProfileTest, AnAvatarThatComesAfterItsSessionEndedIsNotKept) {
    const auto jpeg = sys::Image::blank({20, 20}, 1, sys::Color::rgb255(0, 120, 0))->jpegData(0.9);
    // A new path for each round keeps a picture cached in an earlier one from answering without a
    // request.
    int round = 0;
    for (const accounttest::SessionCase& c : accounttest::sessionCases(
             [] { signIn(R"({"uid": "3002", "token": "t-3002", "isFirst": "1"})"); })) {
        SCOPED_TRACE(c.name);
        const std::string path = "/me" + std::to_string(++round) + ".jpg";
        service.reply("GET", path + "-w190", std::string(jpeg.begin(), jpeg.end()), 200,
                      "image/jpeg");
        // Holding the reply leaves the download pending while the case changes the session.
        service.hold("GET", path + "-w190");
        const auto screen =
            open(R"({"uid": "3001", "token": "t-3001", "isFirst": "1", "avatar": ")" +
                 service.baseUrl() + path + R"("})");
        ASSERT_TRUE(waitFor([&] { return service.waiting("GET", path + "-w190") == 1; }));
        c.meanwhile();
        service.release("GET", path + "-w190");
        bool done = false;
        // Asks for the same picture and waits for it, so that a null image below means it was
        // dropped and not that it is still on its way. This callback must also run in rounds whose
        // session has ended, hence the unbound step.
        sys::ImageDownloader::shared().downloadImage(
            service.baseUrl() + path + "-w190", sys::ImageDownloadOptions::RetryFailed,
            sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                             bool, const std::string&) { done = true; }));
        ASSERT_TRUE(waitFor([&] { return done; }));
        settle();
        // The picture is kept exactly in those cases where the session still stands.
        EXPECT_EQ(screen->image() != nullptr, c.stands);
        // Ends the round signed out, so the next one starts with a fresh session.
        UserCenter::sharedInstance().logout();
        settle();
    }
}

TEST_F(BasicProfileTest, AnUnexpectedGenderGoesOnAsAGoddess) {
    // The avatar can't be downloaded, so image() stays null, but its URL in the record still lets
    // the form pass the avatar check.
    const auto screen = open(R"({"uid": "3001", "token": "t-3001", "isFirst": "1",
        "nickname": "小米", "avatar": "http://127.0.0.1:1/none.jpg"})");
    chooseGender(*screen, "男");
    // The reply says "2" although a man was chosen, which shows that the service's answer picks
    // the next screen.
    service.reply("POST", "/api/user/edit", edited("\"2\""));
    EXPECT_FALSE(confirmAndSendAvatar(screen)) << "no picture yet: the avatar on the service stays";
    EXPECT_EQ(topScreen()->className(), "GoddessStyleVC");
    EXPECT_EQ(events().back(), "zc_7");
}

// Onboarding started over (the app restarted before the styles and he signed in again): the
// gender his record holds is chosen already; a new user's record holds none.
TEST_F(BasicProfileTest, TheGenderHisRecordHoldsIsChosenWhenTheStepOpens) {
    struct Case {
        const char* sex;  // the record's "sex" entry, if any
        std::string shown;
        std::int64_t gender;
    };
    // Covers the gender as a number and as a string, and a record without one. The entries begin
    // with a comma because they are spliced in before the closing brace.
    for (const Case& c : {Case{R"(, "sex": 1)", "男", 1}, Case{R"(, "sex": "0")", "女", 0},
                          Case{"", ModifyUserInfoVC::kGenderWarning, -1}}) {
        signIn(std::string(R"({"uid": "3001", "token": "t-3001", "isFirst": "1")") + c.sex + "}");
        auto screen = sys::Object::make<ModifyUserInfoVC>();
        push(screen);
        EXPECT_EQ(screen->genderButton()->title(), c.shown) << c.sex;
        EXPECT_EQ(screen->genderType(), c.gender) << c.sex;
        // Back to the root, so the next case opens a new screen that reads the new record.
        navigator()->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(BasicProfileTest, FailedUploadKeepsTheForm) {
    const auto screen = open(R"({"uid": "3001", "token": "t-3001", "isFirst": "1",
        "nickname": "小米", "avatar": "http://127.0.0.1:1/none.jpg"})");
    chooseGender(*screen, "男");
    // The failure is in the body's errCode, and its errMsg is the text the user should see.
    service.reply("POST", "/api/user/edit", R"({"errCode": 400, "errMsg": "昵称已被使用"})");
    confirm(*screen);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"昵称已被使用"});
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(screen->genderType(), 1);
    // No zc_7 and no event of a style screen: saved() did not run.
    EXPECT_EQ(events(), std::vector<std::string>{"zc_1"});
}

TEST_F(BasicProfileTest, ASaveAnsweredAboutAnotherUserEndsAsAFailedOneAndCanBeMadeAgain) {
    const auto screen = open(R"({"uid": "3001", "token": "t-3001", "isFirst": "1",
        "nickname": "小米", "avatar": "http://127.0.0.1:1/none.jpg"})");
    chooseGender(*screen, "男");
    // The reply reports success but names user 3002 while 3001 is signed in, so it must not
    // replace the signed-in user.
    service.reply("POST", "/api/user/edit",
                  R"({"errCode": 200, "data": {"uid": "3002", "token": "t-3002", "sex": 1}})");
    confirm(*screen);
    loop().runUntilIdle();
    // Keeps a pointer to the display, so its state can still be asked after the form has hidden
    // it.
    const auto hud = sys::ProgressHUD::HUDForView(screen->view());
    ASSERT_TRUE(hud);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{HttpRequestEngine::kLoadFailedText});
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->userID(), "3001");

    service.reply("POST", "/api/user/edit", edited("\"1\""));
    confirm(*screen);
    ASSERT_TRUE(waitFor([&] { return topScreen() != screen; }));
    settle();
    EXPECT_EQ(topScreen()->className(), "MensStyleVC");
    // Two requests in all: the second confirm sent the form again after the refused save.
    EXPECT_EQ(service.requests("POST", "/api/user/edit").size(), 2u);
}

TEST_F(BasicProfileTest, GoingBackSignsOutAndALineBreakClosesTheKeyboard) {
    const auto screen = open();
    screen->nicknameField()->becomeFirstResponder();
    screen->nicknameField()->insertText("米");
    // The line break ends editing and is swallowed, so the text checked below is the one character
    // typed before it.
    screen->nicknameField()->insertText("\n");
    EXPECT_FALSE(screen->nicknameField()->isFirstResponder());
    EXPECT_EQ(screen->nicknameField()->text(), "米");

    // Bound as a reference before the swipe, so it shows the count as it stands after the
    // sign-out.
    const int& logouts = count(UserCenterLogoutNotification);
    screen->onRightSwipe();
    settle();
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(UserCenter::hasLogin());
    // Signing out also removes the stored user from disk, so a later launch finds nobody signed in
    // there.
    EXPECT_FALSE(std::filesystem::exists(sys::Paths::library() / "currentLoginUser"));
    // The old screens are gone: the login screen is alone on the stack.
    EXPECT_EQ(navigator()->viewControllers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginVC>(topScreen())) << "a new login screen";
}

}  // namespace
