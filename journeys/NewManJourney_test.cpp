// A man new to the service signs in by phone, tells who he is, picks his styles and arrives
// at his home.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

// Below this the tab bar lies, at the foot of the screen.
constexpr double kTabBarTop = 500;

class NewManJourney : public JourneyTest {
protected:
    // Who he is, on the first onboarding step: a photo from his album, a nickname, his gender
    // (男), confirmed.
    void tellWhoHeIs() {
        Person& me = person();
        ASSERT_TRUE(me.waitForScreenShowing("ModifyUserInfoVC", "添加个人照片"));
        me.settle();
        expectFirstRowBelowTheBar("the profile step");
        ASSERT_TRUE(me.tapImage("icon_avatar_add"));
        ASSERT_TRUE(me.waitForScreen("ImagePicker"));
        me.settle();
        // The album's own bar ends below its "取消"; the first photo starts under it.
        const auto cancel = me.findText("取消");
        const auto photo = me.firstPicture();
        ASSERT_TRUE(cancel && photo) << Person::screenDump();
        EXPECT_GE(Person::screenFrame(*photo).y(), Person::screenFrame(*cancel).maxY());
        ASSERT_TRUE(me.tapFirstPicture());
        ASSERT_TRUE(me.waitForScreenShowing("ModifyUserInfoVC", "昵称"));
        EXPECT_TRUE(me.waitUntil([&] { return !me.findImage("icon_avatar_add"); }))
            << "his photo takes the add button's place:\n"
            << Person::screenDump();
        me.settle();
        ASSERT_TRUE(me.tapFieldBeside("昵称"));
        me.type("阿哲");
        ASSERT_TRUE(me.tapText("*注册后，性别不可更改"));
        ASSERT_TRUE(me.tapText("男"));
        me.settle();
        ASSERT_TRUE(me.tapText("确定"));
    }
};

TEST_F(NewManJourney, SignsUpByPhoneAndArrivesAtHisHome) {
    launchApp();
    Person& me = person();
    ASSERT_EQ(me.topScreenClass(), "LoginVC") << Person::screenDump();
    signInByPhone("13700000011");

    tellWhoHeIs();
    ASSERT_FALSE(HasFatalFailure());

    // His styles: two tiles ticked, then confirmed.
    ASSERT_TRUE(me.waitForScreenShowing("MensStyleVC", "你喜欢哪个范儿"));
    ASSERT_TRUE(me.waitUntil([&] { return me.visibleRows().size() >= 3; }));
    me.settle();
    expectFirstRowBelowTheBar("the style tiles");
    ASSERT_TRUE(me.tapText("简约"));
    ASSERT_TRUE(me.tapText("街头"));
    me.settle();
    ASSERT_GE(me.visibleRows().size(), 3u);
    EXPECT_EQ(me.picturesIn(me.visibleRows()[0], "PairCheckMark"), 1) << "简约 is ticked";
    EXPECT_EQ(me.picturesIn(me.visibleRows()[1], "PairCheckMark"), 0) << "运动 is not";
    EXPECT_EQ(me.picturesIn(me.visibleRows()[2], "PairCheckMark"), 1) << "街头 is ticked";
    ASSERT_TRUE(me.tapText("确定"));

    // His home, with the men's tab bar: each tab shows its icon.
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    // The bar is drawn at the foot of the screen under whatever greets him first (a tip, the
    // daily points).
    const auto inTheBar = [&](const char* icon) {
        return std::ranges::any_of(me.picturesShowing(icon), [](const sys::ViewPtr& shown) {
            return Person::screenFrame(*shown).minY() > kTabBarTop;
        });
    };
    for (const char* icon : {"icon_home_h", "icon_rank", "icon_dressroom", "icon_message"}) {
        EXPECT_TRUE(me.waitUntil([&] { return inTheBar(icon); }, 5))
            << "no tab shows " << icon << ":\n"
            << Person::screenDump();
    }
}

TEST_F(NewManJourney, AfterARestartAtTheStylesHeSignsInAgainAndFindsHisGender) {
    constexpr const char* kMobile = "13700000012";
    launchApp();
    Person& me = person();
    signInByPhone(kMobile);
    tellWhoHeIs();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.waitForScreenShowing("MensStyleVC", "你喜欢哪个范儿"));

    // The app ends at his styles; started again, it asks him to sign in.
    restartApp();
    ASSERT_TRUE(me.tapText("手机号登录"));
    ASSERT_TRUE(me.waitForScreenShowing("PhoneLoginVC", kMobile)) << "the field remembers him";
    me.settle();
    // He types his number after the one the field remembers: the field takes it all, and the
    // code button refuses a number that long. He clears the field and types it again.
    const auto field = me.findText(kMobile);
    ASSERT_TRUE(field && me.tap(field));
    ASSERT_TRUE(me.waitUntil([&] { return me.keyboardShows(); }));
    me.settle();
    ASSERT_TRUE(me.typeOnTheKeys(kMobile));
    me.settle();
    Person::keepScreen("number-typed-after-the-remembered-one");
    const std::string twice = std::string(kMobile) + kMobile;
    EXPECT_EQ(me.textsIn(field), std::vector<std::string>{twice}) << Person::screenDump();
    ASSERT_TRUE(me.tapText("获取验证码"));
    ASSERT_TRUE(me.waitForText("请输入正确的手机号"));
    ASSERT_TRUE(me.tap(field));
    ASSERT_TRUE(me.waitUntil([&] { return me.keyboardShows(); }));
    me.settle();
    for (std::size_t i = 0; i < twice.size(); ++i) me.pressBackspace();
    ASSERT_TRUE(me.typeOnTheKeys(kMobile));
    me.settle();
    EXPECT_EQ(me.textsIn(field), std::vector<std::string>{kMobile}) << Person::screenDump();
    ASSERT_TRUE(me.tapText("获取验证码"));
    ASSERT_TRUE(me.waitUntil([&] { return logLines(std::string("code for ") + kMobile) == 2; }))
        << "the service sent no second code:\n"
        << Person::screenDump();
    const std::optional<std::string> code = services().signInCode(kMobile);
    ASSERT_TRUE(code);
    ASSERT_TRUE(me.tapText("输入验证码"));
    ASSERT_TRUE(me.typeOnTheKeys(*code));
    ASSERT_TRUE(me.tapText("确定"));

    // Onboarding goes on with what he told: his gender shows chosen, and he goes on with it.
    ASSERT_TRUE(me.waitForScreenShowing("ModifyUserInfoVC", "阿哲"));
    me.settle();
    Person::keepScreen("resumed-profile-step");
    EXPECT_TRUE(me.textBeside("性别", "男")) << Person::screenDump();
    EXPECT_FALSE(me.shows("*注册后，性别不可更改"));
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreenShowing("MensStyleVC", "你喜欢哪个范儿"));
}

}  // namespace
}  // namespace journeys
