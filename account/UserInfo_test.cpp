/*
 * Checks how a user record is read from JSON, written to a dictionary for storage, read back and
 * copied. Most tests go through parsed(), which decodes a text, wraps it and gives it to parseData
 * on a new record; kMan is the full record several of them start from. The storage tests feed the
 * result of toDictioanry into a second record, so what is stored must stay readable by the same
 * parseData that reads the service's objects. Each test builds its own records, so their order
 * does not matter.
 */
#include "account/UserInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "account/PeopleModelItem.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Plist.h"

namespace {

// Malformed JSON fails the expectation and prints the text, but the helper still returns a
// wrapper, then around an empty Value. The check is EXPECT_TRUE because gtest's ASSERT macros can
// only be used in functions returning void.
TNDataWrapper wrapUser(std::string_view json) {
    const auto value = sys::Json::decode(json);
    EXPECT_TRUE(value.has_value()) << json;
    return TNDataWrapper::dataWrapperWithObject(value.value_or(sys::Value()));
}

// The record is new on each call, so a key absent from the text shows what parseData itself gives
// for a missing key, not a value left from an earlier parse.
UserInfo parsed(std::string_view json) {
    UserInfo user;
    user.parseData(wrapUser(json));
    return user;
}

// A man as the service sends him, numbers partly as texts and partly as numbers.
constexpr std::string_view kMan = R"({
    "uid": 1024, "token": "tok-1", "nickname": "阿明", "avatar": "http://a/1.jpg",
    "photo": "http://a/2.jpg", "province": "浙江", "city": "杭州", "sex": "1",
    "intro": "hi", "info": "sig", "jid": 77, "kid": "3,4", "kindname": "简约,休闲",
    "isFirst": "0", "jobname": "teacher", "nsjob": "model", "starname": "白羊座", "star": "1",
    "hobbies": "跑步", "buyer_num": "12", "goddess_num": 5, "voice": "http://v/1.amr",
    "timespan": "15", "tags": ["潮", "酷"], "height": "180", "weight": "70", "age": "28",
    "percentage": "80%", "share_url": "http://s", "share_img": "http://s/i.jpg",
    "share_title": "t", "share_msg": "m", "weather": "晴", "vip": 1, "edit_switch": "1",
    "level_type": "3", "type_img": "http://l/3.png", "permission": "1"
})";

TEST(UserInfoTest, ParsesEveryFieldOfTheServiceObject) {
    const UserInfo man = parsed(kMan);
    // The id arrives as the number 1024 and is held as text; jid, sent as 77, goes the same way.
    // In the other direction "sex", "buyer_num" and "timespan" arrive as texts and are read as
    // numbers.
    EXPECT_EQ(man.userID(), "1024");
    EXPECT_EQ(man.accessToken(), "tok-1");
    EXPECT_EQ(man.nickName(), "阿明");
    EXPECT_EQ(man.avatarUrl(), "http://a/1.jpg");
    EXPECT_EQ(man.profileImage(), "http://a/2.jpg");
    EXPECT_EQ(man.province(), "浙江");
    EXPECT_EQ(man.city(), "杭州");
    EXPECT_EQ(man.gender(), 1);
    EXPECT_EQ(man.intro(), "hi");
    EXPECT_EQ(man.signature(), "sig");
    EXPECT_EQ(man.jid(), "77");
    EXPECT_EQ(man.kid(), "3,4");
    EXPECT_EQ(man.kidName(), "简约,休闲");
    EXPECT_FALSE(man.isFirst());
    // kMan carries both "jobname" and "nsjob". Its sex is 1, so occupation() gives the jobname,
    // while nsjob() still gives the other text unchanged.
    EXPECT_EQ(man.occupation(), "teacher");
    EXPECT_EQ(man.nsjob(), "model");
    EXPECT_EQ(man.constellation(), "白羊座");
    EXPECT_EQ(man.constellationID(), "1");
    EXPECT_EQ(man.hobbies(), "跑步");
    EXPECT_EQ(man.buyer_num(), 12);
    EXPECT_EQ(man.goddess_num(), 5);
    EXPECT_EQ(man.voiceUrl(), "http://v/1.amr");
    EXPECT_EQ(man.voiceTime(), 15);
    EXPECT_EQ(man.tags(), sys::Value::array({"潮", "酷"}));
    EXPECT_EQ(man.height(), "180");
    EXPECT_EQ(man.weight(), "70");
    EXPECT_EQ(man.age(), "28");
    EXPECT_EQ(man.percent(), "80%");
    EXPECT_EQ(man.share_url(), "http://s");
    EXPECT_EQ(man.share_img(), "http://s/i.jpg");
    EXPECT_EQ(man.share_title(), "t");
    EXPECT_EQ(man.share_msg(), "m");
    EXPECT_EQ(man.weather(), "晴");
    EXPECT_TRUE(man.isVIP());
    EXPECT_TRUE(man.show_switch());
    EXPECT_EQ(man.level(), 3);
    EXPECT_EQ(man.levelImage(), "http://l/3.png");
    EXPECT_EQ(man.permission(), 1);
}

// Pins the readings at their edges. A level of 1 or 5 is kept, while 0, 6 and a text that is no
// number all read as 0. Permission 1 is kept, as number or text, and 2 reads as 0.
TEST(UserInfoTest, FlagAndCodeReadings) {
    struct Case {
        std::string_view json;
        std::int64_t level, permission;
        bool vip, editSwitch, isFirst;
    };
    // The two flags follow different rules, so they cannot share one reader. "vip" is true here
    // for "1" but not for "true", "yes" or 2, whereas "isFirst" accepts "true", "yes" and a real
    // boolean. Null gives false for both and 0 for the codes.
    const Case cases[] = {
        {R"({"level_type": 0, "permission": 2, "vip": "true", "isFirst": "true"})", 0, 0, false,
         false, true},
        {R"({"level_type": 6, "permission": 1, "vip": "yes", "isFirst": "yes"})", 0, 1, false,
         false, true},
        {R"({"level_type": "高", "permission": "1", "vip": "1", "edit_switch": 1})", 0, 1, true,
         true, false},
        {R"({"level_type": 1, "isFirst": true, "edit_switch": "0"})", 1, 0, false, false, true},
        {R"({"level_type": "5", "isFirst": "0", "vip": 2})", 5, 0, false, false, false},
        {R"({"level_type": null, "permission": null, "vip": null, "isFirst": null})", 0, 0, false,
         false, false},
    };
    for (const Case& c : cases) {
        const UserInfo user = parsed(c.json);
        EXPECT_EQ(user.level(), c.level) << c.json;
        EXPECT_EQ(user.permission(), c.permission) << c.json;
        EXPECT_EQ(user.isVIP(), c.vip) << c.json;
        EXPECT_EQ(user.show_switch(), c.editSwitch) << c.json;
        EXPECT_EQ(user.isFirst(), c.isFirst) << c.json;
    }
}

// The job text depends on the gender of the same object, so parseData has to know "sex" before it
// settles the occupation. Gender 1 takes "jobname"; the others tried here take "nsjob". There is
// no falling back: a man without a jobname has an empty occupation even when "nsjob" is present. A
// missing "sex" reads as 0 and therefore gives "model".
TEST(UserInfoTest, OccupationFollowsTheGenderJustRead) {
    struct Case {
        std::string_view json;
        std::string occupation;
    };
    for (const Case& c : {
             Case{R"({"sex": 1, "jobname": "teacher", "nsjob": "model"})", "teacher"},
             Case{R"({"sex": "1", "nsjob": "model"})", ""},
             Case{R"({"sex": 0, "jobname": "teacher", "nsjob": "model"})", "model"},
             Case{R"({"sex": 2, "jobname": "teacher", "nsjob": "model"})", "model"},
             Case{R"({"jobname": "teacher", "nsjob": "model"})", "model"},
         }) {
        EXPECT_EQ(parsed(c.json).occupation(), c.occupation) << c.json;
    }
}

// gender() alone cannot answer this question, because a missing "sex" also reads as 0. Only a 0 or
// 1 that was really sent counts as chosen; 2, null and an absent key do not.
TEST(UserInfoTest, OnlyARecordCarryingAManOrAGoddessHasChosenAGender) {
    struct Case {
        std::string_view json;
        bool chosen;
    };
    for (const Case& c : {
             Case{R"({"sex": "1"})", true}, Case{R"({"sex": 0})", true},
             Case{R"({"sex": 2})", false}, Case{R"({"sex": null})", false},
             Case{R"({"uid": "7"})", false},  // reads as gender 0 all the same
         }) {
        EXPECT_EQ(parsed(c.json).hasChosenGender(), c.chosen) << c.json;
    }
    // A record that was never parsed has gender -1 and has not chosen either.
    EXPECT_FALSE(UserInfo().hasChosenGender());
}

TEST(UserInfoTest, MissingKeysReadAsEmptyAndNothingEarlierSurvives) {
    UserInfo fresh;
    EXPECT_EQ(fresh.gender(), -1) << "a record never parsed is neither man nor goddess";

    // The record is filled from kMan first, so each empty value below proves that the second parse
    // overwrote something. With a new record the same checks could pass even if parseData skipped
    // missing keys.
    UserInfo user = parsed(kMan);
    auto fan = std::make_shared<UserInfo>();
    user.setFamily({fan});
    user.parseData(wrapUser("{}"));
    // The gender goes from 1 to 0, not back to the -1 of an unparsed record, so -1 is how a record
    // that was never parsed can be told apart.
    EXPECT_EQ(user.gender(), 0);
    EXPECT_EQ(user.userID(), "");
    EXPECT_EQ(user.accessToken(), "");
    EXPECT_EQ(user.occupation(), "");
    EXPECT_EQ(user.voiceTime(), 0);
    EXPECT_EQ(user.buyer_num(), 0);
    // Missing tags leave no value at all, which is different from an empty array.
    EXPECT_TRUE(user.tags().isNone());
    EXPECT_FALSE(user.isVIP());
    EXPECT_EQ(user.level(), 0);
    EXPECT_EQ(user.permission(), 0);
    ASSERT_EQ(user.family().size(), 1u) << "the parse leaves the family alone";
    // Parsed, every text has a value: an empty nickname is still sent with a message.
    EXPECT_EQ(sys::Value(user.extForMsg()),
              sys::Value::dictionary({{"avatar", ""}, {"nickname", ""}, {"uid", ""}}));
}

TEST(UserInfoTest, StoredSubsetSurvivesAPropertyListRoundTrip) {
    const UserInfo man = parsed(kMan);
    const sys::Dictionary stored = man.toDictioanry();
    // The stored types are fixed here, not just the values. "sex" and "buyer_num" came as texts
    // and are stored as numbers, and "isFirst" came as "0" and is stored as a boolean.
    // "permission" and "timespan" are stored as texts although their getters return numbers.
    EXPECT_EQ(stored.get("sex"), sys::Value(1));
    EXPECT_EQ(stored.get("buyer_num"), sys::Value(12));
    EXPECT_EQ(stored.get("isFirst"), sys::Value(false));
    EXPECT_EQ(stored.get("permission"), sys::Value("1"));
    EXPECT_EQ(stored.get("timespan"), sys::Value("15"));
    EXPECT_EQ(stored.get("jobname"), sys::Value("teacher"));
    // These keys are read from the service but never written, so they are empty after a restore
    // until the service sends them again.
    for (const char* notStored :
         {"percentage", "share_url", "share_title", "share_msg", "share_img", "type_img", "weather",
          "vip", "edit_switch", "level_type", "tags"}) {
        EXPECT_FALSE(stored.contains(notStored)) << notStored;
    }

    // The dictionary goes through real XML bytes and not straight into parseData, so a value that
    // a property list cannot hold, such as a null, would show up here.
    const auto bytes = sys::Plist::encode(sys::Value(stored), sys::Plist::Format::Xml);
    ASSERT_TRUE(bytes.has_value()) << "the stored subset is a valid property list";
    const auto decoded = sys::Plist::decode(*bytes);
    ASSERT_TRUE(decoded.has_value());
    UserInfo again;
    again.parseData(TNDataWrapper::dataWrapperWithObject(*decoded));

    EXPECT_EQ(again.userID(), man.userID());
    EXPECT_EQ(again.accessToken(), man.accessToken());
    EXPECT_EQ(again.nickName(), man.nickName());
    EXPECT_EQ(again.avatarUrl(), man.avatarUrl());
    EXPECT_EQ(again.profileImage(), man.profileImage());
    EXPECT_EQ(again.province(), man.province());
    EXPECT_EQ(again.city(), man.city());
    EXPECT_EQ(again.gender(), 1);
    EXPECT_EQ(again.intro(), man.intro());
    EXPECT_EQ(again.signature(), man.signature());
    EXPECT_EQ(again.jid(), man.jid());
    EXPECT_EQ(again.kid(), man.kid());
    EXPECT_EQ(again.kidName(), man.kidName());
    EXPECT_EQ(again.constellation(), man.constellation());
    EXPECT_EQ(again.constellationID(), man.constellationID());
    EXPECT_EQ(again.hobbies(), man.hobbies());
    EXPECT_EQ(again.buyer_num(), 12);
    EXPECT_EQ(again.goddess_num(), 5);
    EXPECT_EQ(again.voiceUrl(), man.voiceUrl());
    EXPECT_EQ(again.voiceTime(), 15);
    EXPECT_EQ(again.nsjob(), "model");
    // Both job texts are stored for a man, and the stored sex of 1 picks "jobname" again on the
    // way back. If "sex" were lost, this would read "model".
    EXPECT_EQ(again.occupation(), "teacher");
    EXPECT_EQ(again.height(), "180");
    EXPECT_EQ(again.weight(), "70");
    EXPECT_EQ(again.age(), "28");
    EXPECT_EQ(again.permission(), 1);
    EXPECT_FALSE(again.isFirst());
    // What is not stored comes back empty.
    EXPECT_EQ(again.percent(), "");
    EXPECT_EQ(again.share_url(), "");
    EXPECT_EQ(again.weather(), "");
    EXPECT_EQ(again.levelImage(), "");
    // Flags and level that were not stored fall back to false and 0, although kMan had set them to
    // true, true and 3.
    EXPECT_FALSE(again.isVIP());
    EXPECT_FALSE(again.show_switch());
    EXPECT_EQ(again.level(), 0);
    EXPECT_TRUE(again.tags().isNone());
}

TEST(UserInfoTest, GoddessStoresNoJobnameAndComesBackWithHerNsjob) {
    UserInfo goddess = parsed(R"({"uid": "7", "sex": 0, "nsjob": "model", "isFirst": 1})");
    // This changes only the occupation held in memory. For gender 0 it is written under no key, so
    // "singer" is gone after the restore and the untouched nsjob, "model", takes its place.
    goddess.setOccupation("singer");
    const sys::Dictionary stored = goddess.toDictioanry();
    EXPECT_FALSE(stored.contains("jobname"));
    // The number 1 from the service is stored as a boolean, which parseData also accepts.
    EXPECT_EQ(stored.get("isFirst"), sys::Value(true));

    UserInfo again;
    again.parseData(TNDataWrapper::dataWrapperWithObject(sys::Value(stored)));
    EXPECT_EQ(again.occupation(), "model");
    EXPECT_TRUE(again.isFirst());
}

TEST(UserInfoTest, TextsWithoutValueAreLeftOut) {
    UserInfo user;
    user.setUserID("42");
    // A text that was never set has no value and is left out of the message. This differs from a
    // parsed record, where a missing nickname is an empty text and is still sent.
    EXPECT_EQ(sys::Value(user.extForMsg()), sys::Value::dictionary({{"uid", "42"}}));

    const sys::Dictionary stored = user.toDictioanry();
    // Only "uid" was set, yet the numbers, the flag and the two texts made from numbers are
    // present too, since those fields hold a value from the start. The comparison also fixes the
    // order of the keys.
    EXPECT_EQ(stored.keys(),
              (std::vector<std::string>{"uid", "timespan", "buyer_num", "goddess_num", "isFirst",
                                        "sex", "permission"}));
    // The -1 of an unparsed record is stored as it is and not turned into 0, which would make it a
    // goddess.
    EXPECT_EQ(stored.get("sex"), sys::Value(-1));
}

TEST(UserInfoTest, CopyKeepsOnlyPhotoIdAndNicknameOfTheSameClass) {
    const UserInfo man = parsed(kMan);
    const auto copy = man.copy();
    EXPECT_EQ(copy->className(), "UserInfo");
    EXPECT_EQ(copy->userID(), "1024");
    EXPECT_EQ(copy->nickName(), "阿明");
    EXPECT_EQ(copy->profileImage(), "http://a/2.jpg");
    // The source has gender 1 but the copy has -1, so the copy starts as a new record and takes
    // over just the three texts above.
    EXPECT_EQ(copy->gender(), -1);
    EXPECT_EQ(copy->accessToken(), "");
    EXPECT_EQ(copy->toDictioanry().keys().front(), "uid") << "the other texts hold no value";

    PeopleModelItem row;
    row.parseData(wrapUser(R"({"uid": "9", "goods_like_num": 3, "goods_buy_num": "4"})"));
    EXPECT_EQ(row.favNumber(), "3");
    EXPECT_EQ(row.buyNumber(), "4");
    // copy() returns a pointer to the base type; the cast shows that the object behind it is a
    // PeopleModelItem.
    const auto rowCopy = std::dynamic_pointer_cast<PeopleModelItem>(row.copy());
    ASSERT_NE(rowCopy, nullptr);
    EXPECT_EQ(rowCopy->userID(), "9");
    // The row's own counts, 3 and 4 in the source, are not carried over. Code that needs them must
    // read the original row.
    EXPECT_EQ(rowCopy->favNumber(), "");
    EXPECT_EQ(rowCopy->buyNumber(), "");
}

// A subclass that forgot to make its own copy.
class ForgetfulUser : public UserInfo {};

TEST(UserInfoTest, ASubclassWithoutItsOwnCopyIsRefusedNotSliced) {
    ForgetfulUser user;
    user.setUserID("7");
    // The subclass adds no fields, so its type alone is enough to make copy() throw. Any new
    // subclass that will be copied has to bring its own copy.
    EXPECT_THROW(user.copy(), std::logic_error);
}

}  // namespace
