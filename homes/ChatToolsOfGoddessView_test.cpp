/*
 * Drives the goddess's chat tools in a window against a scripted service: the tools list, the
 * purchase and fitting-room counters, the photo album, and the sliding panel that holds all three.
 * A test scripts a reply, gives a page its man and lets the loop settle before it looks at rows,
 * labels and recorded requests. The reply has to be in place before whatever starts the load. Tool
 * requests leave the pages as notifications, which the fixture gathers in order. The panel tests
 * reuse that fixture and follow the links from the panel to the tabs, the shared cart and the
 * pushed pages.
 */
#include "homes/ChatToolsOfGoddessView.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsOfBuyListVC.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "homes/GoddessFansDressroomVC.h"
#include "homes/GoddessPhotosView.h"
#include "homes/GoddessStatisticView.h"
#include "homes/GoddessToolsView.h"
#include "homes/HomesTest.h"
#include "homes/ToolsCell.h"
#include "homes/ToolsModelItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "ui/QYSegmentView.h"
#include "ui/WSBulletView.h"
#include "ui/WSImageAnimationView.h"
#include "wardrobe/GoddessDressRoomVC.h"

namespace {

// The rows mix text and numeric types, and "finish" comes as "1", "0", an empty string and not at
// all; just the "1" rows are expected to count as filled in. Type 7 is one the page has no tool
// for, and its numeric info has to come out as the text "12".
constexpr const char* kToolRows =
    R"({"errCode":200,"data":[{"type":"2","info":"身高体重和价位","finish":"1"},)"
    R"({"type":1,"info":"想买什么衣服","finish":"0"},{"type":"3","info":"上传个人照片","finish":""},)"
    R"({"type":"4","info":"喜欢的穿衣风格"},{"type":"7","info":12,"finish":"1"}]})";
// "photos" feeds the cycling pictures, "words" is what he already has, and "tags" becomes the
// chips to tap. The two word lists share no entry, so mixing them up would fail the checks.
constexpr const char* kAlbum =
    R"({"errCode":200,"data":{"photos":["http://a/p1.png","http://a/p2.png"],)"
    R"("words":["简约","简约2"],"tags":["高冷","阳光"]}})";

// Makes a new user of gender 1 on each call. The avatar may stay empty; the album test passes one
// to see it join the photos.
std::shared_ptr<UserInfo> man(const char* uid, const char* name, const char* avatar = "") {
    auto user = std::make_shared<UserInfo>();
    user->setUserID(std::string(uid));
    user->setNickName(std::string(name));
    user->setAvatarUrl(std::string(avatar));
    user->setGender(1);
    return user;
}

class ChatToolsTest : public HomesTest {
protected:
    // The address of posted serves as the observer's key, so TearDown() has to pass the same
    // address to take the observer off again.
    void SetUp() override {
        HomesTest::SetUp();
        signInGoddess();
        sys::NotificationCenter::defaultCenter().addObserver(
            &posted, NOTI_TOOLS_SENDTOOLS, [this](const sys::Notification& note) {
                posted.push_back(note.userInfo["tool"].asString() + "@" +
                                 note.userInfo["uid"].asString());
            });
    }
    // The observer goes before the fixture does: the default centre outlives the test, and the
    // callback holds a bare this that would dangle.
    void TearDown() override {
        sys::NotificationCenter::defaultCenter().removeObserver(&posted);
        HomesTest::TearDown();
    }

    // The window takes the page as a subview, so taps on the window can reach it, and the caller
    // gets the same page to inspect.
    template <class Page>
    std::shared_ptr<Page> onWindow(sys::Rect frame) {
        auto page = sys::View::make<Page>(frame);
        window()->addSubview(page);
        return page;
    }

    // The table is laid out first so that it has cells to give. The result is null when the cell
    // is of another class.
    std::shared_ptr<ToolsCell> row(GoddessToolsView& page, std::int64_t index) {
        page.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<ToolsCell>(
            page.tableView()->cellForRowAtIndexPath({0, index}));
    }

    // Tool requests in the order they were posted, each as "tool@uid", e.g. "2@1001".
    std::vector<std::string> posted;
};

// The codes posted to the chat differ from the types in the list: a row of type 1 asks with "2",
// type 4 with "5" and type 2 with "1". An unfilled row posts at once, a filled one puts up an
// alert first.
TEST_F(ChatToolsTest, TheToolsTabListsHisToolsAndAsksForThemByTheirChatCodes) {
    service.reply("GET", GoddessToolsView::kPath, kToolRows);
    const auto page = onWindow<GoddessToolsView>({0, 0, 280, 400});
    settle();
    EXPECT_TRUE(service.requests("GET", GoddessToolsView::kPath).empty()) << "no man yet";
    page->setBoyinfo(man(kManID, "林默"));
    settle();
    ASSERT_EQ(page->dataArray().size(), 5u);
    struct Row {
        const char* icon;
        std::int64_t type;
        bool filled;
    };
    // Expected values in reply order. The unknown type 7 falls back to type 0 without an icon, yet
    // keeps its row and its filled mark.
    const Row rows[] = {{"icon_tools_04", 2, true},
                        {"icon_tools_05", 1, false},
                        {"icon_tools_06", 3, false},
                        {"icon_tools_08", 4, false},
                        {"", 0, true}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& item = page->dataArray()[i];
        EXPECT_EQ(item->icon(), rows[i].icon) << i;
        EXPECT_EQ(item->type(), rows[i].type) << i;
        EXPECT_EQ(item->hasInfo(), rows[i].filled) << i;
    }
    EXPECT_EQ(page->dataArray()[4]->title(), "12");
    EXPECT_EQ(service.requests("GET", GoddessToolsView::kPath)[0].queryValue("token"), kToken);

    // The loop runs after the press so that the notification or the alert has come through before
    // it is checked.
    const auto ask = [&](std::int64_t index) {
        row(*page, index)->button()->sendActions(sys::ControlEvent::TouchUpInside);
        loop().runUntilIdle();
    };
    EXPECT_EQ(row(*page, 1)->button()->currentTitle(), "问问");
    // Exactly one alert may be up, so one left over from an earlier press fails here. ASSERT_EQ
    // leaves just the lambda, not the test, and needs it to return void.
    const auto answerAlert = [&](const std::string& message, const char* press) {
        const auto alerts = sys::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message(), message);
        alerts[0]->pressButtonWithTitle(press);
        loop().runUntilIdle();
    };
    // Rows 1 and 3 are unfilled and post straight away. Row 4 is filled, so it asks first, but
    // even a confirmed alert posts nothing for it.
    ask(1);
    ask(3);
    ask(4);
    answerAlert("他已经填写了内容，再问问他？", "问问");
    EXPECT_EQ(posted, (std::vector<std::string>{"2@1001", "5@1001"}))
        << "a row of no tool asks nothing";
    posted.clear();
    // Both answers are tried on the same filled row; the single "1@1001" left at the end shows
    // that cancelling posted nothing.
    for (const char* press : {"取消", "问问"}) {
        EXPECT_EQ(row(*page, 0)->button()->currentTitle(), "");
        EXPECT_EQ(row(*page, 0)->button()->currentImage()->name(), ToolsCell::kFilledInImage);
        ask(0);
        answerAlert("他已经填写了尺寸，再问问他？", press);
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"1@1001"}));

    // The failing reply is set before the notification because that is what starts the reload. The
    // two requests are the one made when the man was set and this one.
    service.reply("GET", GoddessToolsView::kPath, R"({"errCode":500,"errMsg":"忙"})");
    sys::NotificationCenter::defaultCenter().post(NOTI_TOOS_RECEIVE_SUCCESS, nullptr,
                                                  sys::Value::dictionary({{"tool", "5"}}));
    settle();
    EXPECT_EQ(service.requests("GET", GoddessToolsView::kPath).size(), 2u) << "any answer reloads";
    EXPECT_EQ(page->dataArray().size(), 5u) << "a failed reload keeps the rows";
}

TEST_F(ChatToolsTest, TheStatisticsTabCountsHisPurchasesAndFittingRoomAndOpensThem) {
    const auto page = onWindow<GoddessStatisticView>({0, 0, 280, 300});
    std::vector<std::int64_t> touched;
    page->setBlock([&](std::int64_t index) { touched.push_back(index); });
    page->setBoyinfo(man(kManID, "林默"));
    settle();
    EXPECT_TRUE(service.requests("GET", "/api/user/boy_info").empty())
        << "setting him loads nothing";

    struct Case {
        const char* reply;
        const char* buys;
        const char* fittings;
    };
    // A count may arrive as text or as a number. A missing one leaves empty brackets, while a
    // failed request puts both at 0. The failure comes last, after a count of 3, so a value kept
    // from the earlier reply would show.
    const Case cases[] = {
        {R"({"errCode":200,"data":{"buy_num":"3","fitting_num":"12"}})", "(3)\n购买记录",
         "(12)\n他的试衣间"},
        {R"({"errCode":200,"data":{"buy_num":3}})", "(3)\n购买记录", "()\n他的试衣间"},
        {R"({"errCode":500,"errMsg":"忙"})", "(0)\n购买记录", "(0)\n他的试衣间"},
    };
    for (const Case& c : cases) {
        service.reply("GET", "/api/user/boy_info", c.reply);
        page->requestData();
        settle();
        EXPECT_EQ(page->buyLabel()->text(), c.buys) << c.reply;
        EXPECT_EQ(page->dressroomLabel()->text(), c.fittings) << c.reply;
    }
    EXPECT_EQ(service.requests("GET", "/api/user/boy_info").back().queryValue("uid"), kManID);

    // The block gets the tag less 100: 101 gives 1 and 100 gives 0. The areas are converted to
    // window coordinates, where the taps are made. The last tap, at 5, 250, hits neither counter
    // and so adds nothing to the list.
    for (const std::int64_t tag : {101, 100}) {
        const auto area = page->viewWithTag(tag);
        tapAt(area->convertRect(area->bounds(), nullptr).center());
    }
    tapAt({5, 250});
    EXPECT_EQ(touched, (std::vector<std::int64_t>{1, 0}));
}

TEST_F(ChatToolsTest, TheAlbumCyclesHisPhotosAndGivesHimEachTagWordOnce) {
    service.reply("GET", GoddessPhotosView::kPath, kAlbum);
    service.reply("GET", GoddessPhotosView::kAddPath, R"({"errCode":200,"data":{}})");
    const auto page = onWindow<GoddessPhotosView>({0, 0, 280, 352});
    page->setBoyInfo(man(kManID, "林默", "http://a/avatar.png"));
    settle();
    // His avatar follows the two photos of the reply. His own words come from "words", and the two
    // chips from "tags".
    EXPECT_EQ(page->albumArray(), (std::vector<std::string>{"http://a/p1.png", "http://a/p2.png",
                                                            "http://a/avatar.png"}));
    EXPECT_EQ(page->tagArray(), (std::vector<std::string>{"简约", "简约2"}));
    ASSERT_EQ(page->wordsLabelArray().size(), 2u);
    // The first cycler is kept for comparison, since the reload has to put a new one in its place.
    const auto shown = page->imageAnitionView();
    ASSERT_TRUE(shown);

    // A photo answer clears the pictures and reloads.
    service.reply("GET", GoddessPhotosView::kPath,
                  R"({"errCode":200,"data":{"photos":[],"words":["简约"],"tags":["新"]}})");
    // The display is checked before settle(), so the clearing has to happen within the post itself
    // and not wait for the reply.
    sys::NotificationCenter::defaultCenter().post(NOTI_TOOS_RECEIVE_SUCCESS, nullptr,
                                                  sys::Value::dictionary({{"tool", "3"}}));
    EXPECT_TRUE(page->displayView()->subviews().empty());
    settle();
    EXPECT_NE(page->imageAnitionView(), shown);
    EXPECT_EQ(page->displayView()->subviews().size(), 2u) << "the cycler and the bullets, once";
    // The second reply has no photos, which leaves the avatar alone. It also has a single tag, but
    // the two chips of the first load stay.
    EXPECT_EQ(page->albumArray(), (std::vector<std::string>{"http://a/avatar.png"}));
    EXPECT_EQ(page->wordsLabelArray().size(), 2u) << "chips are built once";

    // Words go as they are: one he has is toasted, a new one is sent and kept.
    for (const char* word : {"简约", "  高冷 "}) page->sendtagsForboy(word);
    settle();
    // After the reload his words are just "简约", so that one is held back. The other goes out with
    // its blanks, and is stored with them in his words and in the bullets.
    const auto sent = service.requests("GET", GoddessPhotosView::kAddPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("word"), "  高冷 ");
    EXPECT_EQ(sent[0].queryValue("uid"), kManID);
    EXPECT_EQ(sent[0].queryValue("se_uid"), kGoddessID);
    EXPECT_EQ(page->tagArray().back(), "  高冷 ");
    EXPECT_EQ(page->bulletView()->dataArray().back(), "  高冷 ");
    // The word is now among his own, so a second try leaves the request count at 1.
    page->sendtagsForboy("  高冷 ");
    settle();
    EXPECT_EQ(service.requests("GET", GoddessPhotosView::kAddPath).size(), 1u);
    // A field holding only blanks is sent unchanged.
    page->textField()->setText("   ");
    page->textFieldShouldReturn(*page->textField());
    settle();
    ASSERT_EQ(service.requests("GET", GoddessPhotosView::kAddPath).size(), 2u);
    EXPECT_EQ(service.requests("GET", GoddessPhotosView::kAddPath).back().queryValue("word"),
              "   ");

    // A chip tap gives its word; the return key on an empty field sends nothing.
    const auto chip = page->wordsLabelArray()[1];
    tapAt(chip->convertRect(chip->bounds(), nullptr).center());
    settle();
    EXPECT_EQ(service.requests("GET", GoddessPhotosView::kAddPath).back().queryValue("word"),
              "阳光");
    page->textFieldShouldReturn(*page->textField());
    settle();
    EXPECT_EQ(service.requests("GET", GoddessPhotosView::kAddPath).size(), 3u);
}

// Puts the whole panel in the window. An empty tool list is scripted beforehand, because the tools
// page asks for its rows once it has a man.
class ChatToolsPanelTest : public ChatToolsTest {
protected:
    void SetUp() override {
        ChatToolsTest::SetUp();
        service.reply("GET", GoddessToolsView::kPath, R"({"errCode":200,"data":[]})");
        makePanel();
    }

    // A panel just beyond the window's right edge, sliding left, as a chat makes it.
    void makePanel() {
        const sys::Size size = window()->bounds().size;
        panel = onWindow<ChatToolsOfGoddessView>({size.width, 0, size.width, size.height});
        panel->setDireciton(QYAnimationView::kLeft);
    }

    // The man is set before the panel slides in, as the counts are loaded at that moment and need
    // his id.
    void show(const std::shared_ptr<UserInfo>& boy) {
        panel->setBoyInfo(boy);
        panel->viewShow(true, false);
        settle();
    }

    std::shared_ptr<ChatToolsOfGoddessView> panel;
};

TEST_F(ChatToolsPanelTest, ThePagesKeepTheFirstManTheTabsMoveThemAndARequestHidesIt) {
    show(man(kManID, "林默"));
    EXPECT_EQ(panel->frame().x(), 0) << "it covers the window";
    // A second man changes the name in the header, but the pages stay with the first, so a test
    // that needs pages for someone else has to make a new panel.
    panel->setBoyInfo(man("1003", "陈川"));
    EXPECT_EQ(panel->nameLabel()->text(), "陈川");
    EXPECT_EQ(panel->photoView()->boyInfo()->userID(), kManID);
    EXPECT_EQ(panel->goddessToolsView()->boyinfo()->userID(), kManID);
    EXPECT_EQ(service.requests("GET", "/api/user/boy_info").size(), 1u)
        << "the counts load as it slides in";

    // Tabs and pages follow each other both ways: choosing tab 2 moves the page, and an offset of
    // one page width, reported by hand as the end of a scroll, selects tab 1.
    panel->segmentView()->refreshSelectIndex(2);
    EXPECT_EQ(panel->currentPage(), 2);
    panel->scrollView()->setContentOffset({panel->scrollView()->bounds().width(), 0});
    panel->scrollViewDidEndDecelerating(*panel->scrollView());
    EXPECT_EQ(panel->segmentView()->selectIndex(), 1);
    EXPECT_EQ(panel->currentPage(), 1);

    tapAt({240, 161});
    EXPECT_TRUE(panel->show()) << "a touch on the sheet outside the header does nothing";
    tapAt({10, 300});
    loop().runUntilIdle();
    EXPECT_FALSE(panel->show()) << "a touch outside the sheet closes it";
    // Opened again because the tap above closed it. The posted request has to hide it at once,
    // with no turn of the loop in between.
    panel->viewShow(true, false);
    sys::NotificationCenter::defaultCenter().post(NOTI_TOOLS_SENDTOOLS, nullptr,
                                                  sys::Value::dictionary({{"tool", "1"}}));
    EXPECT_FALSE(panel->show());
}

TEST_F(ChatToolsPanelTest, ThePickOpensTheHubWithTheChatCartKeptForTheSameManOnly) {
    auto& cart = GoodsShoppingCartOfChat::sharedInstance();
    // Opens the hub, checks what it was given and pops it, so that the next press starts from the
    // same page.
    const auto pick = [&](const char* uid) {
        panel->pickButton()->sendActions(sys::ControlEvent::TouchUpInside);
        const auto hub = std::dynamic_pointer_cast<GoddessDressRoomVC>(topAfterPush());
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->cart().get(), &cart);
        EXPECT_EQ(hub->boyInfo()->userID(), uid);
        EXPECT_TRUE(hub->isShowExtend());
        EXPECT_EQ(cart.addButtonTitle(), std::optional<std::string>("推荐给他"));
        EXPECT_TRUE(cart.showBottomList());
        navigator->popViewControllerAnimated(false);
        loop().runUntilIdle();
    };
    show(man(kManID, "林默"));
    pick(kManID);
    // One saved item marks the cart: it is still there after a second pick for the same man and
    // gone after a pick for 1003.
    const auto picked = std::make_shared<GoodsItem>();
    picked->setGid("30001");
    cart.saveGoods(picked);
    pick(kManID);
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 1u) << "his picks stay for him";
    makePanel();
    show(man("1003", "陈川"));
    pick("1003");
    EXPECT_EQ(cart.goodsCountOfShoppingCart(), 0u) << "another man's picks are dropped";

    // His counters open his purchase records and his fitting room.
    panel->scrollView()->setContentOffset({2 * panel->scrollView()->bounds().width(), 0});
    // The offset of two page widths has brought the counters on screen, where a tap at their
    // window position can reach them.
    const auto tapCounter = [&](std::int64_t tag) {
        const auto area = panel->staView()->viewWithTag(tag);
        tapAt(area->convertRect(area->bounds(), nullptr).center());
        return topAfterPush();
    };
    const auto purchases = std::dynamic_pointer_cast<GoodsOfBuyListVC>(tapCounter(100));
    ASSERT_TRUE(purchases);
    EXPECT_EQ(purchases->uid(), "1003");
    // The purchases page has to go first, or it would cover the counter tapped next.
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();
    const auto room = std::dynamic_pointer_cast<GoddessFansDressroomVC>(tapCounter(101));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->uid(), "1003");
}

}  // namespace
