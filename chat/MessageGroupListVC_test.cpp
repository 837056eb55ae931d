/*
 * Tests the group list together with the screens around it: the cell that draws a group, the fans
 * and chat screens reached by tapping, the rules page and the message centre that holds the list
 * as its second tab. The fixture supplies a scripted service, a navigator and an event loop. Tests
 * that load data script the replies first, push the screen, run the loop until the rows are there,
 * and only then tap. The navigator's top screen shows where a tap led.
 */
#include "chat/MessageGroupListVC.h"

#include <gtest/gtest.h>

#include "chat/ChatListsTest.h"
#include "chat/GroupModel.h"
#include "chat/MessageManagerVC.h"
#include "chat/MsgGroupCell.h"
#include "chat/MsgGroupVC.h"
#include "chat/MsgListVC.h"
#include "chat/SmsListVC.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/ScrollView.h"
#include "shell/QYWebVC.h"
#include "ui/QYCircleImageView.h"
#include "ui/TitleSegmentView.h"

namespace {

const sys::Color kPink = sys::Color::rgb255(255, 100, 165);
const sys::Color kGreen = sys::Color::rgb255(38, 186, 18);

// Feeds the model through parseData(), as a service reply would, instead of setting fields. The
// users get ids from 1001 upwards; their number is independent of `num`, which is only the text
// shown.
std::shared_ptr<GroupModel> group(const std::string& num, const std::string& percent,
                                  const std::string& avg, int users = 0) {
    sys::Array list;
    for (int i = 0; i < users; ++i) {
        list.push_back(sys::Value::dictionary(
            {{"uid", std::to_string(1001 + i)}, {"avatar", "http://a/" + std::to_string(i)}}));
    }
    auto model = std::make_shared<GroupModel>();
    model->parseData(TNDataWrapper::dataWrapperWithObject(
        sys::Value::dictionary({{"type_id", 7},
                                {"title", "活跃粉丝"},
                                {"num", num},
                                {"percent", percent},
                                {"avg", avg},
                                {"list", sys::Value(std::move(list))}})));
    return model;
}

// The colour of the characters of `piece` found at its `nth` place in the text.
std::optional<sys::Color> colourOf(const sys::AttributedString& text, const std::string& piece,
                                   bool last = false) {
    // The search counts bytes while colours are addressed in UTF-16 units, so the text before the
    // match is measured again. In "（12人" the "12" starts at byte 3 in UTF-8, because the bracket
    // takes three bytes, but at unit 1.
    const std::size_t at = last ? text.string().rfind(piece) : text.string().find(piece);
    if (at == std::string::npos) return std::nullopt;
    return text.colorAt(sys::TextRange::utf16Length(text.string().substr(0, at)));
}

using MessageGroupTest = ChatListsTest;

TEST_F(MessageGroupTest, DetailTextsAndTheirColours) {
    struct Case {
        std::string num, percent, avg, text;
        std::optional<sys::Color> countColour, shareColour, averageColour;
    };
    // Only the average changes colour: 40 against a share of 30 is green, while 25 and the equal
    // 30 are pink. An empty average drops its whole part of the text, but an empty count or share
    // leaves the words around it standing.
    for (const Case& c : {
             Case{"12", "30", "25", "（12人，占粉丝的30%，drapolix平均值25%）", kPink, kPink,
                  kPink},
             Case{"12", "30", "40", "（12人，占粉丝的30%，drapolix平均值40%）", kPink, kPink,
                  kGreen},
             Case{"12", "30", "30", "（12人，占粉丝的30%，drapolix平均值30%）", kPink, kPink,
                  kPink},
             Case{"12", "30", "", "（12人，占粉丝的30%）", kPink, kPink, std::nullopt},
             Case{"", "", "", "（人，占粉丝的%）", std::nullopt, kPink, std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        const auto model = group(c.num, c.percent, c.avg);
        const sys::AttributedString detail = MsgGroupCell::detailText(*model);
        EXPECT_EQ(detail.string(), c.text);
        // An empty piece would be found at position 0 and test the bracket instead, so empty
        // values are skipped.
        if (!c.num.empty()) {
            EXPECT_EQ(colourOf(detail, c.num), c.countColour);
        }
        EXPECT_EQ(colourOf(detail, c.percent + "%"), c.shareColour);
        if (!c.avg.empty()) {
            // The last match is needed for the row where share and average are both 30: the first
            // "30%" is the share, the last one the average.
            EXPECT_EQ(colourOf(detail, c.avg + "%", true), c.averageColour);
        }
        EXPECT_EQ(colourOf(detail, "人"), std::nullopt) << "the rest keeps the label's colour";
    }
}

TEST_F(MessageGroupTest, AtMostFiveAvatarsShow) {
    const auto cell = std::dynamic_pointer_cast<MsgGroupCell>(
        sys::Nib::loadNibNamed(MsgGroupCell::kNibName).front());
    ASSERT_EQ(cell->avatarArray().size(), 5u);
    const auto visible = [&] {
        int shown = 0;
        for (const auto& avatar : cell->avatarArray()) shown += avatar->isHidden() ? 0 : 1;
        return shown;
    };
    cell->setData(group("2", "10", "", 2));
    EXPECT_EQ(visible(), 2);
    EXPECT_EQ(cell->groupTitleLabel()->text(), "活跃粉丝");
    // The same cell is filled again, as a table does when reusing rows: avatars hidden for two
    // users must come back for eight, up to the five the cell has.
    cell->setData(group("8", "40", "", 8));
    EXPECT_EQ(visible(), 5);
    EXPECT_EQ(cell->avatarArray()[1]->frame().minX(),
              cell->userDisplayView()->frame().height() + 10);
}

TEST_F(MessageGroupTest, GroupsOpenTheirFansAndAFanOpensHisChat) {
    service.reply("GET", "/api/msg/group_list", [](const testing::RecordedRequest&) {
        return testing::FakeReply{
            R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[{"type_id":"3","title":"新粉丝","num":"1","percent":"50","avg":"","list":[]}]}})"};
    });
    service.reply(
        "GET", "/api/msg/group_peoples",
        R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[{"uid":"1002","nickname":"周野","avatar":"http://a/z.png"}]}})");
    auto groups = sys::ViewController::make<MessageGroupListVC>();
    navigator->pushViewController(groups, false);
    // The reply arrives through the loop, so row 0 does not exist until this wait ends; tapping
    // earlier would have no group to open.
    ASSERT_TRUE(
        loop().runUntil([&] { return groups->tableViewModel()->modelItemArray().size() == 1; }));
    EXPECT_EQ(service.requests("GET", "/api/msg/group_list")[0].queryValue("token"), kToken);
    EXPECT_EQ(service.requests("GET", "/api/msg/group_list")[0].queryValue("nextpage"), "0");

    groups->didSelectRowAtIndexPath(*groups->tableView(), {0, 0});
    const auto fans = std::dynamic_pointer_cast<MsgGroupVC>(navigator->topViewController());
    ASSERT_TRUE(fans);
    EXPECT_EQ(fans->title(), "新粉丝");
    ASSERT_TRUE(
        loop().runUntil([&] { return fans->tableViewModel()->modelItemArray().size() == 1; }));
    // The "3" is the type_id from the group reply, which shows that the tapped group's model
    // reached the fans screen and shaped its request.
    EXPECT_EQ(service.requests("GET", "/api/msg/group_peoples")[0].queryValue("type"), "3");

    fans->didSelectRowAtIndexPath(*fans->tableView(), {0, 0});
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat);
    // The chat's user comes from the fan's row, so id and nickname must match the second reply.
    EXPECT_EQ(chat->userInfo()->userID(), "1002");
    EXPECT_EQ(chat->userInfo()->nickName(), "周野");
}

TEST_F(MessageGroupTest, TheRulesPageCarriesTheToken) {
    // The expected address is built from the fake service's base, so the page must use the same
    // host as the requests.
    EXPECT_EQ(MessageGroupListVC::rulesPageUrl(),
              service.baseUrl() + "/show/msg/rules?token=" + kToken);
    auto groups = sys::ViewController::make<MessageGroupListVC>();
    navigator->pushViewController(groups, false);
    loop().runUntilIdle();
    groups->groupRuleClick();
    const auto page = std::dynamic_pointer_cast<QYWebVC>(navigator->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->URL(), MessageGroupListVC::rulesPageUrl());
}

TEST_F(MessageGroupTest, TheMessageCentreShowsReadAllOnTheMessagesTabOnly) {
    auto centre = sys::ViewController::make<MessageManagerVC>();
    navigator->pushViewController(centre, false);
    loop().runUntilIdle();
    // The children's order matters below: index 0 is the message list and index 1 the groups, the
    // same numbers titleViewClicked() takes.
    ASSERT_EQ(centre->children().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MsgListVC>(centre->children()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<MessageGroupListVC>(centre->children()[1]));
    EXPECT_FALSE(centre->scrollView()->isScrollEnabled());
    const auto button = centre->rightNavButton()->customView();
    EXPECT_FALSE(button->isHidden());

    // Two rounds show that the button returns each time and not just once.
    for (int i = 0; i < 2; ++i) {
        centre->titleViewClicked(1);
        EXPECT_TRUE(button->isHidden());
        centre->titleViewClicked(0);
        EXPECT_FALSE(button->isHidden());
    }
    int groupEvents = 0;
    // The log may hold other events, so only those with the group tab's id count. Two visits to
    // tab 1 must give exactly 2; the clicks back to tab 0 add none.
    for (const auto& event : sys::Analytics::shared().events()) {
        groupEvents += event.id == MessageManagerVC::kGroupTabEvent ? 1 : 0;
    }
    EXPECT_EQ(groupEvents, 2);
}

}  // namespace
