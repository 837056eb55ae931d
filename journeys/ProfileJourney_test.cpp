// A man opens a goddess's profile from her avatar in his fitting room, looks at her header,
// family row and shows, likes one, plays a voiced one and starts a chat from her page; a
// goddess edits her own profile, and her city comes from where her phone is.
#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class ProfileJourney : public JourneyTest {};

TEST_F(ProfileJourney, AManOpensAGoddessesProfileFromHerAvatarAndChatsFromIt) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // His fitting room names the goddess who recommended each goods, beside her avatar.
    ASSERT_TRUE(me.tapImage("icon_dressroom"));
    ASSERT_TRUE(me.waitForScreen("MensCollectionListVC"));
    ASSERT_TRUE(me.waitForText("我的试衣间"));
    ASSERT_TRUE(me.waitForText("叶知秋"));
    me.settle();
    Person::keepScreen("fitting-room");
    const sys::Rect name = Person::screenFrame(*me.findText("叶知秋"));
    me.tapAt({name.minX() - 18, name.midY()});  // her avatar, left of her name

    // Her page: her name as the title, her photo over her header, her signature and the bar
    // to share her page or chat with her.
    ASSERT_TRUE(me.waitForScreen("GoddessProfileVC"));
    ASSERT_TRUE(me.waitForText("叶知秋")) << "her name as the title";
    ASSERT_TRUE(me.waitForTextContaining("帮你找到最适合你的那一件")) << "her signature";
    ASSERT_TRUE(me.waitUntil([&] {
        return Person::distinctColours({0, 70, 320, 240}) > 2;
    })) << "her photo fills the top of the page";
    me.settle();
    Person::keepScreen("goddess-profile");
    EXPECT_TRUE(me.shows("分享她的主页"));
    EXPECT_TRUE(me.shows("私人订制"));

    // Further down: her advice count and her family row, both her one fan.
    me.drag({160, 450}, {160, 330}, 30);
    me.settle();
    Person::keepScreen("goddess-profile-family");
    ASSERT_TRUE(me.waitForText("1人")) << "the family row counts the avatars it shows";
    EXPECT_TRUE(me.shows("城市：成都\n职业：服装买手\n星座：金牛\n已为1人提供穿衣建议"));

    // Her shows two by two: their likes, and one said by voice.
    me.drag({160, 450}, {160, 60}, 12);
    me.settle();
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("circle_black.png") != nullptr; }))
        << "the voiced show has its play button";
    ASSERT_TRUE(me.waitUntil([&] {
        return Person::distinctColours({15, 250, 100, 100}) > 2;
    })) << "the show's photo";
    Person::keepScreen("goddess-profile-shows");
    // He plays it: the waves on its button move while her voice plays, and it is heard.
    ASSERT_TRUE(me.tapImage("circle_black.png"));
    EXPECT_TRUE(me.waitUntil([&] {
        return me.findImage("volume_white_0000") || me.findImage("volume_white_0001") ||
               me.findImage("volume_white_0002");
    })) << "the waves never moved:\n"
        << Person::screenDump();
    EXPECT_TRUE(me.waitUntil([&] { return secondsPlayed() > 0.5; })) << "her voice was played";
    me.settle();
    const int likedBefore = me.picturesShown("icon_fav_white_h");
    ASSERT_TRUE(me.tapImage("icon_fav_white"));
    ASSERT_TRUE(me.waitUntil([&] {
        return me.picturesShown("icon_fav_white_h") > likedBefore;
    })) << "his like shows on the show";
    EXPECT_TRUE(waitForLogLine("/api/goods/goods_collection -> 200"));

    // The chat button opens the chat with her, once he agrees to spend a chat of the day.
    ASSERT_TRUE(me.tapText("私人订制"));
    ASSERT_TRUE(me.tapText("发起"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("叶知秋")) << "her name is the chat's title";
    me.settle();
    Person::keepScreen("chat-from-profile");
}

TEST_F(ProfileJourney, AGoddessEditsHerProfile) {
    arriveHomeAsGoddess("13900000002");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Her side panel's header opens her own page, which offers to edit it.
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    ASSERT_TRUE(me.waitForText("叶知秋"));
    me.settle();
    ASSERT_TRUE(me.tapText("叶知秋"));
    ASSERT_TRUE(me.waitForScreen("GoddessProfileVC"));
    ASSERT_TRUE(me.waitForText("分享我的主页"));
    ASSERT_TRUE(me.waitForTextContaining("帮你找到最适合你的那一件")) << "her header";
    me.settle();
    Person::keepScreen("own-goddess-profile");
    EXPECT_FALSE(me.shows("私人订制")) << "no chat with herself";
    ASSERT_TRUE(me.tapText("编辑"));

    // The editor shows her level and her fields; a new hobby is saved at once.
    ASSERT_TRUE(me.waitForScreen("GoddessInfoModificationVC"));
    ASSERT_TRUE(me.waitForText("Lv.4"));
    EXPECT_TRUE(me.shows("再为49人提供穿衣建议即可升到Lv.5")) << "her progress to the next level";
    EXPECT_TRUE(me.shows("Lv.5"));
    me.settle();
    Person::keepScreen("goddess-editor");
    ASSERT_TRUE(me.tapText("爱好"));
    ASSERT_TRUE(me.waitForScreen("PersonalInfoInputVC"));
    ASSERT_TRUE(me.waitForText("爱好")) << "the field's name is the page's title";
    me.settle();
    Person::keepScreen("goddess-editor-input");
    me.tapAt({160, 120});  // the text box under the bar
    me.type("逛古着店");
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.waitForScreen("GoddessInfoModificationVC"));
    ASSERT_TRUE(me.waitForText("逛古着店"));
    ASSERT_TRUE(waitForLogLine("/api/user/edit -> 200"));
    me.settle();
    Person::keepScreen("goddess-editor-saved");
    EXPECT_TRUE(me.shows("逛古着店")) << "the saved hobby stays in its row";

    // The city row takes the city of where the phone is (the demo phone is in Shanghai), with
    // its province and coordinates; the start-up's place upload said so once already.
    const auto placeReports = [&] {
        const std::string log = services().log();
        const std::string line = "user 2002 is in 上海市";
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    };
    const std::size_t before = placeReports();
    ASSERT_TRUE(me.tapText("城市"));
    ASSERT_TRUE(me.waitUntil([&] { return placeReports() > before; }))
        << "the city, its province and where the phone is:\n"
        << services().log();
    ASSERT_TRUE(me.waitForText("上海市"));
    // The save has answered once its spinner goes (it turned from before the service heard).
    ASSERT_TRUE(me.waitUntil([&] { return me.picturesShown("LoadingCircel") == 0; }))
        << Person::screenDump();
    me.settle();
    Person::keepScreen("goddess-editor-city");
}

}  // namespace
}  // namespace journeys
