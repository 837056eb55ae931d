#include "summon/GoddessSelectedModel.h"

#include <gtest/gtest.h>

#include "shell/TNDataWrapper.h"

namespace {

// A copy of a goddess's answer is a new answer record, holding what every user record's copy
// keeps (the photo, the id, the nickname): no answer id, not ticked.
TEST(GoddessSelectedModelTest, ACopyIsAnAnswerRecordWithPhotoIdAndNicknameOnly) {
    GoddessSelectedModel answer;
    answer.parseData(
        TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary({{"uid", "2001"},
                                                                     {"nickname", "苏小暖"},
                                                                     {"avatar", "http://a/1.jpg"},
                                                                     {"photo", "http://a/2.jpg"},
                                                                     {"tcbid", "t9"}})));
    answer.setIsSelected(true);
    const auto copy = std::dynamic_pointer_cast<GoddessSelectedModel>(answer.copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->userID(), "2001");
    EXPECT_EQ(copy->nickName(), "苏小暖");
    EXPECT_EQ(copy->profileImage(), "http://a/2.jpg");
    EXPECT_EQ(copy->avatarUrl(), "");
    EXPECT_EQ(copy->tcbid(), "");
    EXPECT_FALSE(copy->isSelected());
    EXPECT_EQ(answer.tcbid(), "t9") << "the original keeps its own";
}

}  // namespace
