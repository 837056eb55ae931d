/*
 * Exercises the profile header on its own, feeding it hand-built user records: how tall it lays
 * itself out, which optional parts it shows, who sees its chat button and what the avatar action
 * leads to. Each test builds its header through initWithUserInfo, some refill it with
 * updateWithUserInfo, and the results are read back from the subviews. Heights are written as sums
 * starting from kWidth, so a changed block shows up as one changed term. The avatar test goes
 * further, through the picker, the upload and the notifications that follow.
 */
#include "homes/UserProfileHeaderView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "account/PersonalInfoModificationVC.h"
#include "account/UserInfo.h"
#include "homes/GoddessProfileHeaderView.h"
#include "homes/HomesTest.h"
#include "homes/UserProfileFamilyView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"
#include "ui/UIView_Frame.h"

namespace {

constexpr double kWidth = 320;

// Sets only id, gender (1 for a man, 0 for a goddess) and nickname. What stays unset, such as
// city, tags, signature and family, lets a test see the matching parts of the header stay hidden.
std::shared_ptr<UserInfo> user(const std::string& uid, std::int64_t gender,
                               const std::string& nickname) {
    auto record = std::make_shared<UserInfo>();
    record->setUserID(uid);
    record->setGender(gender);
    record->setNickName(nickname);
    return record;
}

using UserProfileHeaderViewTest = HomesTest;

// The sum in numbers: the info block starts at 320 - 40 = 280, its 110 end at 390, and the rule's
// 3 bring the header to 393. The null update must leave that 393 rather than return to the 0 of a
// header created without a record.
TEST_F(UserProfileHeaderViewTest, AMansBareRecordOverlapsThePhotoAndEndsUnderTheRule) {
    auto header = UserProfileHeaderView::initWithUserInfo(nullptr, kWidth);
    EXPECT_EQ(height(*header), 0) << "created empty";
    header->updateWithUserInfo(user("1002", 1, "周野"), kWidth);
    EXPECT_EQ(y(*header->userInfoView()), kWidth - 40);
    EXPECT_EQ(height(*header), kWidth + 73) << "top block 110, the rule 3";
    header->updateWithUserInfo(nullptr, kWidth);
    EXPECT_EQ(height(*header), kWidth + 73) << "a null record changes nothing";
}

TEST_F(UserProfileHeaderViewTest, TheChatButtonShowsOnlyToTheOtherRole) {
    struct Case {
        std::int64_t shown;
        bool goddessViewer;
        const char* title;  // none: hidden
    };
    for (const Case& c : {Case{0, false, "私人\n订制"}, Case{1, true, "私信"},
                          Case{1, false, nullptr}, Case{0, true, nullptr}}) {
        // The viewer's role comes from the session and not from the record, so the sign-in has to
        // precede building the header.
        if (c.goddessViewer)
            signInGoddess();
        else
            signInMan();
        auto header =
            UserProfileHeaderView::initWithUserInfo(user("2009", c.shown, "某人"), kWidth);
        const auto& button = header->personalTailorBtn();
        EXPECT_EQ(button->isHidden(), c.title == nullptr) << c.shown << c.goddessViewer;
        if (c.title) {
            EXPECT_EQ(button->title(sys::ControlState::Normal), c.title);
        }
    }
}

TEST_F(UserProfileHeaderViewTest, InfoLinesAndFamilyFollowEveryUpdate) {
    auto header = GoddessProfileHeaderView::initWithUserInfo(nullptr, kWidth);
    auto goddess = user("2002", 0, "叶知秋");
    goddess->setCity("成都");
    goddess->setWeather("晴");
    goddess->setBuyer_num(12);
    std::vector<std::shared_ptr<UserInfo>> family;
    // Eight members against the six avatars expected below put the row's cap to the test. With
    // buyer_num at 12, the number label cannot be mistaken for either count.
    for (int i = 0; i < 8; ++i) family.push_back(std::make_shared<UserInfo>());
    goddess->setFamily(family);
    header->updateWithUserInfo(goddess, kWidth);
    EXPECT_EQ(header->extraInfoLabel()->text(), "城市：成都\n已为12人提供穿衣建议")
        << "no weather on a goddess's header";
    const auto& row = header->familyView();
    ASSERT_FALSE(row->isHidden());
    ASSERT_EQ(row->avataArray().size(), 6u);
    EXPECT_EQ(row->avataArray()[5]->center().x, 220);
    EXPECT_EQ(row->numLabel()->text(), "12人") << "the record's count, not the avatars'";
    const double withFamily = height(*header);

    // Same id, but no city, family or buyer count. The header is reused, so what the first record
    // showed has to be hidden again and give up its height.
    auto later = user("2002", 0, "知秋");
    later->setSignature("帮你挑");
    later->setTags(sys::Value::array({sys::Value("文艺")}));
    header->updateWithUserInfo(later, kWidth);
    EXPECT_EQ(header->nickNameLabel()->text(), "知秋") << "the top block follows the record";
    EXPECT_FALSE(header->tagsView()->isHidden());
    EXPECT_EQ(header->signatureLabel()->text(), "帮你挑");
    EXPECT_TRUE(header->familyView()->isHidden());
    EXPECT_TRUE(header->extraInfoLabel()->isHidden());
    // The fixed terms give 320 + 80 + 2 + 2 + 3 = 407; the signature's height is read from its
    // label because it depends on the measured text. No term is left for the hidden family row or
    // info lines.
    EXPECT_EQ(height(*header), kWidth + 80 + 2 + height(*header->signatureLabel()) + 2 + 3);
    EXPECT_LT(height(*header), withFamily);
}

TEST_F(UserProfileHeaderViewTest, OnesOwnAvatarIsPickedAndUploadedOthersIsOnlyEnlarged) {
    service.reply("POST", "/api/user/edit",
                  R"({"errCode": 200, "data": {"uid": "1001", "sex": "1", "nickname": "林默",)"
                  R"( "avatar": "http://a/new.png"}})");
    std::vector<std::string> posted;
    auto& center = sys::NotificationCenter::defaultCenter();
    for (const char* name : {kUserAvatarModificationNotification, kUserInfoUpdateNotification}) {
        // The name is captured by value because it changes with each turn of the loop; the list is
        // captured by reference, so both observers append to it in the order of posting.
        center.addObserver(this, name,
                           [&posted, name](const sys::Notification&) { posted.push_back(name); });
    }
    // The other user's header goes first: once one's own header has presented the picker, the
    // check that nothing is presented could no longer hold.
    auto someone = UserProfileHeaderView::initWithUserInfo(user("1002", 1, "周野"), kWidth);
    someone->avatarChange();
    EXPECT_FALSE(navigator->presentedViewController()) << "no picker for another's avatar";

    auto own = UserProfileHeaderView::initWithUserInfo(user(kManID, 1, "林默"), kWidth);
    own->avatarChange();
    const auto picker =
        std::dynamic_pointer_cast<sys::ImagePicker>(navigator->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickImageForTesting(sys::Image::blank({40, 40}, 1, sys::Color::rgb255(200, 20, 20)));
    settle();
    const auto uploads = service.requests("POST", "/api/user/edit");
    ASSERT_EQ(uploads.size(), 1u);
    // Plain form fields carry no file name, so the first part that has one is the picture.
    const auto file = std::ranges::find_if(uploads[0].parts,
                                           [](const auto& part) { return !part.fileName.empty(); });
    ASSERT_NE(file, uploads[0].parts.end());
    EXPECT_EQ(file->name, "avatar");
    EXPECT_EQ(file->fileName, "avatar");
    EXPECT_EQ(file->contentType, "image/jpeg");
    EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->avatarUrl(), "http://a/new.png");
    EXPECT_EQ(posted, (std::vector<std::string>{kUserAvatarModificationNotification,
                                                kUserInfoUpdateNotification}));
    // The observers write into a local list, so they must be gone before it is destroyed.
    center.removeObserver(this);
}

}  // namespace
