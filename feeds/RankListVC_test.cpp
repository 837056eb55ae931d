/*
 * Runs the rank list and the customer service chat against a local test service, with a controlled
 * clock and run loop. Each test signs in, sets the replies it needs, opens the list or a chat and
 * then checks the top screen, the alerts, the requests sent and the statistics events. Time moves
 * only when a test advances the clock, so delays such as the wait before the application is sent
 * can be checked on both sides. Several tests end the session or close the screen between two
 * steps, to prove what may still happen afterwards.
 */
#include "feeds/RankListVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "chat/ChatPermission.h"
#include "chat/LianxuPushManger.h"
#include "chat/SmsListVC.h"
#include "feeds/CustomerServiceChat.h"
#include "feeds/RankCell.h"
#include "feeds/RankLargeCell.h"
#include "homes/GoddessManagerView.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMConversation.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Renderer.h"
#include "ui/TNListModel.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Builds one list entry as JSON. The signature is pasted in as it is, so a quote or backslash in
// it would have to be escaped by the caller.
std::string goddess(int id, const char* signature) {
    return R"({"uid":")" + std::to_string(id) + R"(","nickname":"女神)" + std::to_string(id) +
           R"(","info":")" + signature + R"(","tags":["温柔","会搭"]})";
}

// Adds to the wardrobe fixture a ready list of three goddesses, and points the statistics at the
// same test service, so that events can be read back as ordinary requests.
class RankListVCTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        // Set before a list is opened, so that the events it raises go to the test service and
        // events() can find them.
        sys::Config::shared().setForTesting("statistics_host", service.baseUrl());
        service.reply("GET", "/c.html", "ok", 200, "text/plain");
        // The path constant has no leading slash, hence the one added here. Goddess 2002 has an
        // empty signature, which makes row 1 the case without a symbol, while rows 0 and 2 have
        // signatures.
        service.reply("GET", std::string("/") + RankListVC::kPath,
                      R"({"errCode":200,"data":{"nextpage":"0","list":[)" + goddess(2001, "你好") +
                          "," + goddess(2002, "") + "," + goddess(2003, "嗨") + "]}}");
    }
    // Pushes the list without animation, lets its first request finish and then forces a layout.
    // Without that layout the collection might have no cells yet for cellAt to return.
    std::shared_ptr<RankListVC> openRank() {
        auto rank = sys::ViewController::make<RankListVC>();
        navigator->pushViewController(rank, false);
        loop().runUntilIdle();
        settle();
        rank->collectionView()->layoutIfNeeded();
        return rank;
    }
    // Gives null when the row has no cell or its cell is of another class. Asking for RankCell
    // also accepts a RankLargeCell, since the large one derives from it.
    template <class Cell>
    std::shared_ptr<Cell> cellAt(RankListVC& rank, std::int64_t item) {
        return std::dynamic_pointer_cast<Cell>(
            rank.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
    // Lists the tags in the order in which the service received them. Each hit has to carry a tag,
    // because the value is dereferenced unchecked.
    std::vector<std::string> events() {
        std::vector<std::string> tags;
        for (const auto& hit : service.requests("GET", "/c.html"))
            tags.push_back(*hit.queryValue("tag"));
        return tags;
    }
};

TEST_F(RankListVCTest, TheFirstGoddessIsLargeAndATapOpensHerProfileWithItsEvent) {
    signIn(1);
    const auto rank = openRank();
    EXPECT_EQ(rank->title(), RankListVC::kTitle);
    EXPECT_EQ(sent("GET", "/api/home/nvshen_tuijian", "token"), kToken);
    EXPECT_EQ(sent("GET", "/api/home/nvshen_tuijian", "nextpage"), "0");
    const auto large = cellAt<RankLargeCell>(*rank, 0);
    ASSERT_TRUE(large);
    EXPECT_FALSE(large->chatButton()->isHidden()) << "a man sees the personal tailor";
    EXPECT_EQ(large->nicknameLabel()->text(), "女神2001");
    const auto half = cellAt<RankCell>(*rank, 1);
    ASSERT_TRUE(half);
    // The cast to RankCell would also succeed for a large cell, so this line is what proves that
    // row 1 is a small one.
    EXPECT_FALSE(std::dynamic_pointer_cast<RankLargeCell>(half));
    EXPECT_TRUE(half->symbolIV()->isHidden()) << "no signature, no symbol";
    EXPECT_FALSE(cellAt<RankCell>(*rank, 2)->symbolIV()->isHidden());
    EXPECT_FALSE(half->tagView()->subviews().empty());
    // Two small cells together must be exactly as wide as the large one, or they would not fill a
    // row.
    EXPECT_EQ(rank->sizeForItemAtIndexPath(*rank->collectionView(),
                                           *std::make_shared<sys::CollectionViewFlowLayout>(),
                                           sys::IndexPath::forItem(1, 0))
                      .width *
                  2,
              large->frame().width());

    const auto& items = rank->collectionViewModel()->modelItemArray();
    // The third goddess is chosen so that the index, the ID and the reported place all differ: row
    // 2, uid 2003, location "3".
    rank->TNBaseTableViewControllerItemSelected(items[2], sys::IndexPath::forItem(2, 0));
    clock().advance(1);
    loop().runUntilIdle();
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), "2003");
    // The event is a request of its own and may arrive after the profile has opened, so the loop
    // runs until the service has seen it.
    ASSERT_TRUE(loop().runUntil([&] { return !events().empty(); }));
    const auto hit = service.requests("GET", "/c.html").at(0);
    EXPECT_EQ(hit.queryValue("tag"), "rank_ns_click");
    EXPECT_EQ(hit.queryValue("location"), "3");
}

// The white signature over the photo casts a black shadow (blur 1) right and down: 2 points in
// the large cell, 1 in the small one.
TEST_F(RankListVCTest, SignaturesAreDrawnWithABlackShadow) {
    const auto rank = openRank();
    struct Case {
        std::shared_ptr<sys::Label> label;
        double fontSize;
        double offset;
    };
    // Row 2 stands for the small cells because row 1 has no signature to draw.
    for (const Case& c : {Case{cellAt<RankLargeCell>(*rank, 0)->signLabel(), 14, 2},
                          Case{cellAt<RankCell>(*rank, 2)->signLabel(), 10, 1}}) {
        SCOPED_TRACE(c.offset);
        ASSERT_TRUE(c.label && c.label->attributedText());
        const sys::AttributedString& text = *c.label->attributedText();
        EXPECT_EQ(text.fontAt(0), sys::Font::system(c.fontSize));
        EXPECT_EQ(text.shadowAt(0),
                  (sys::TextShadow{sys::Color::black(), {c.offset, c.offset}, 1}));
        // Comparing the last character with the first catches a shadow that was set on part of the
        // text.
        EXPECT_EQ(text.shadowAt(text.length() - 1), text.shadowAt(0)) << "the whole signature";

        // Drawn alone on a clear ground: the white glyphs and, only with the shadow, black ink
        // beside them, reaching further right and down by about the offset.
        constexpr double kScale = 4;
        // At scale 4 a point covers four pixels, fine enough to measure an offset of a single
        // point.
        const sys::ImagePtr drawn = sys::Renderer().snapshot(*c.label, kScale);
        const sys::PixelBuffer& pixels = drawn->pixels();
        // The smallest rectangle around the pixels added to it. It starts inverted, with huge
        // minimums and maximums of -1, so the first pixel sets all four sides, and a maximum still
        // at -1 means that nothing was found.
        struct Box {
            int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
            void add(int x, int y) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        } white, dark;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const std::uint8_t* p = pixels.at(x, y);
                // One colour channel is enough, as the ink is either white or black. Pixels
                // between the two limits, such as the blended edges of a glyph, count for neither
                // box.
                if (p[3] > 200 && p[0] > 220) white.add(x, y);
                if (p[3] > 100 && p[0] < 80) dark.add(x, y);
            }
        }
        ASSERT_GE(white.x1, 0);
        ASSERT_GE(dark.x1, 0) << "no shadow drawn";
        // The white glyphs cover much of the shadow, whose visible part begins further right and
        // lower than they do. Black ink level with their left or top edge would mean a shadow cast
        // the wrong way.
        EXPECT_GT(dark.x0, white.x0);
        EXPECT_GT(dark.y0, white.y0);
        // Turns pixels back into points: a shadow reaching 8 pixels past the glyphs reaches 8 / 4
        // = 2 points. The extra 1.5 leaves room for the blur, so the limit is 3.5 in the large
        // cell and 2.5 in the small one.
        for (const double reach : {(dark.x1 - white.x1) / kScale, (dark.y1 - white.y1) / kScale}) {
            EXPECT_GT(reach, 0);
            EXPECT_LE(reach, c.offset + 1.5);
        }
    }
}

// Walks through both answers of the check. With status "1" she confirms and lands in the service
// chat although the request for the service's record fails; with "0" she is told that her profile
// is incomplete.
TEST_F(RankListVCTest, AGoddessAppliesAndLandsInTheServiceChatEvenWhenItsRecordFails) {
    signIn(0);
    service.reply("GET", RankListVC::kCheckPath,
                  R"({"errCode":200,"data":{"status":"1","msg":""}})");
    service.reply("GET", CustomerServiceChat::kUserInfoPath, R"({"errCode":500,"errMsg":"忙"})");
    const auto rank = openRank();
    EXPECT_TRUE(cellAt<RankLargeCell>(*rank, 0)->chatButton()->isHidden());
    rank->requestForDisplay();
    settle();
    auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), RankListVC::kApplyQuestion);
    alerts[0]->pressButtonWithTitle("确定");
    settle();
    EXPECT_EQ(sent("GET", CustomerServiceChat::kUserInfoPath, "uid"), "31");
    clock().advance(0.5);
    loop().runUntilIdle();
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat) << "the fallback chat with customer service";
    // Looks for the event anywhere in the list, so other events around it do not disturb the
    // check.
    ASSERT_TRUE(loop().runUntil([&] {
        const auto tags = events();
        return std::find(tags.begin(), tags.end(), "rank_up_click") != tags.end();
    }));

    // Replaces the earlier reply, so the same request now takes the other branch of checked.
    // Finding exactly one alert afterwards also shows that the first one has closed.
    service.reply("GET", RankListVC::kCheckPath,
                  R"({"errCode":200,"data":{"status":"0","msg":""}})");
    rank->requestForDisplay();
    settle();
    alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), RankListVC::kIncompleteMessage);
    alerts[0]->pressButtonWithTitle("忽略");
}

TEST_F(RankListVCTest, CompletingHerProfileClosesWhatTheListPresentsAndHidesTheTabBar) {
    signIn(0);
    service.reply("GET", RankListVC::kCheckPath,
                  R"({"errCode":200,"data":{"status":"0","msg":""}})");
    const auto rank = openRank();
    rank->requestForDisplay();
    settle();
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // A screen she opened over the list meanwhile, which showed the tab bar.
    navigator->presentViewController(sys::ViewController::make<sys::ViewController>(), false);
    // The tab bar is made visible on purpose; otherwise the last check would pass even if nothing
    // hid it.
    GoddessManagerView::sharedInstance()->setHidden(false);
    alerts[0]->pressButtonWithTitle("完善资料");
    // The bar is hidden in the completion of the dismissal, so the transition has to run to its
    // end before the checks.
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), kGoddessID);
    EXPECT_FALSE(navigator->presentedViewController()) << "what the list presented closes";
    EXPECT_TRUE(GoddessManagerView::sharedInstance()->isHidden());
}

// Taps the personal-tailor button once with a gate that lets him through and once with one that
// refuses. The click event is raised in both cases; the chat, the follow and the success event
// belong to the first alone.
TEST_F(RankListVCTest, TheManChatsWithTheFirstGoddessOnlyWhenTheGateLetsHim) {
    struct Case {
        const char* name;
        const char* gate;  // the check's "data"
        bool chat;
    };
    for (const Case& c : {
             Case{"let through", R"({"user_status": "1", "msg": ""})", true},
             Case{"refused", R"({"user_status": "0", "msg": "请先完善资料"})", false},
         }) {
        SCOPED_TRACE(c.name);
        signIn(1);
        service.reply("GET", ChatPermission::kCheckPath,
                      std::string(R"({"errCode":200,"data":)") + c.gate + "}");
        service.reply("GET", ChatPermission::kFollowPath, R"({"errCode":200,"data":{}})");
        const auto rank = openRank();
        // The service keeps its requests from one case to the next, so both counts are taken
        // before the tap and the checks look at what was added.
        const std::size_t follows = service.requests("GET", ChatPermission::kFollowPath).size();
        const std::size_t hits = events().size();
        const auto button = cellAt<RankLargeCell>(*rank, 0)->chatButton();
        // Taps at the button's place in the window instead of calling its handler, so a covered or
        // misplaced button would fail the test too.
        tapAt(button->convertRect(button->bounds(), nullptr).center());
        settle();
        EXPECT_EQ(sent("GET", ChatPermission::kCheckPath, "type"), "2") << "the rank list's gate";
        EXPECT_EQ(sent("GET", ChatPermission::kCheckPath, "uid"), "2001");
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
        EXPECT_EQ(chat != nullptr, c.chat);
        if (chat) {
            EXPECT_EQ(chat->userInfo()->userID(), "2001");
        }
        const auto followed = service.requests("GET", ChatPermission::kFollowPath);
        EXPECT_EQ(followed.size(), follows + (c.chat ? 1 : 0));
        if (c.chat) {
            EXPECT_EQ(followed.back().queryValue("uid"), "2001");
        }
        const std::vector<std::string> raised =
            c.chat ? std::vector<std::string>{"rank_chat_click", "rank_chat_success"}
                   : std::vector<std::string>{"rank_chat_click"};
        // Waits for the number of events expected and then settles once more, so that a surplus
        // event would still arrive and break the comparison.
        ASSERT_TRUE(loop().runUntil([&] { return events().size() >= hits + raised.size(); }));
        settle();
        const auto all = events();
        // Each event is a request of its own: they may reach the service in either order.
        std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(hits), all.end());
        // Sorting takes the order of arrival out of the comparison. The expected list is therefore
        // written in alphabetical order, with "click" before "success".
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, raised);
        // An alert from the refused case must not stay over the screen, where it could get in the
        // way of the next case.
        for (const auto& alert : sys::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        navigator->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Checks the moment at which the message goes out: a tenth of a second before the delay is over
// the text is absent, and once the rest has passed it shows up in the chat.
TEST_F(RankListVCTest, TheApplicationGoesIntoTheServiceChatASecondAfterItOpens) {
    signIn(0);
    // The message key is left out altogether here, and the alert has to appear all the same.
    service.reply("GET", RankListVC::kCheckPath, R"({"errCode":200,"data":{"status":"1"}})");
    service.reply("GET", CustomerServiceChat::kUserInfoPath,
                  R"({"errCode":200,"data":{"uid":"31","nickname":"客服小美"}})");
    const auto rank = openRank();
    rank->requestForDisplay();
    settle();
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->pressButtonWithTitle("确定");
    settle();
    // The chat has just opened (it slides in still).
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userInfo()->userID(), "31");
    EXPECT_EQ(chat->userInfo()->nickName(), "客服小美") << "the service's own record";
    const std::string application = "我希望登上女神榜单，行使女神的权利和义务。";
    // Stops 0.1 short of the delay; the second advance below covers the rest, so the two together
    // come to the full delay.
    clock().advance(CustomerServiceChat::kMessageDelay - 0.1);
    loop().runUntilIdle();
    EXPECT_FALSE(chat->view()->findByText(application)) << "not before the second is up";
    clock().advance(0.1);
    // The layout is repeated on each pass, so that a message which arrives while the loop runs
    // gets its place in the view before the search.
    ASSERT_TRUE(loop().runUntil([&] {
        chat->view()->layoutIfNeeded();
        return chat->view()->findByText(application) != nullptr;
    })) << "sent into the chat";
}

// Closed within the second, the chat still sends the application.
TEST_F(RankListVCTest, TheApplicationGoesOutEvenWhenTheChatClosesWithinTheSecond) {
    signIn(0);
    bool online = false;
    // Signs in to the message client and waits for it, because this test looks for the message in
    // the client's conversations and not on a screen.
    sys::IMClient::shared().asyncLogin(
        LianxuPushManger::chatIDForUserID(UserCenter::sharedInstance().currentUserID()), "pw",
        sys::unbound([&](const sys::Value& info, std::optional<sys::Error>) {
            online = info.isDictionary();
        }));
    ASSERT_TRUE(loop().runUntil([&] { return online; }));
    const std::string application = "申请上榜";
    CustomerServiceChat::open("31", "客服小美", "", application);
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    // Held weakly, so that the test does not itself keep the chat alive; the last check relies on
    // the chat being released.
    std::weak_ptr<SmsListVC> chat =
        std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat.lock());
    navigator->popViewControllerAnimated(false);
    settle();
    ASSERT_NE(navigator->topViewController(), chat.lock());
    clock().advance(CustomerServiceChat::kMessageDelay);
    loop().runUntilIdle();
    // Gathers the latest text of each conversation. Comparing the whole list shows that the
    // application is there and that no other conversation ends in a text message.
    std::vector<std::string> sent;
    for (const auto& conversation : sys::IMClient::shared().conversations()) {
        const auto latest = conversation->latestMessage();
        const auto body = latest ? latest->firstBody() : std::nullopt;
        if (body) sent.push_back(body->text);
    }
    EXPECT_EQ(sent, std::vector<std::string>{application});
    EXPECT_FALSE(chat.lock()) << "the chat goes once it has sent";
}

// The application sent a second after the service chat opens belongs to the session that
// applied: after a logout or another sign-in it is not sent under the next account.
TEST_F(RankListVCTest, TheApplicationIsNotSentOnceItsSessionEnded) {
    const std::string application = "申请上榜";
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("2002", "林夕", 0); })) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's session first, so each case applies under a session of its own.
        UserCenter::sharedInstance().logout();
        signIn(0);
        CustomerServiceChat::open("31", "客服小美", "", application);
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
        ASSERT_TRUE(chat);
        // The session changes after the chat has opened but before the delay has passed, which is
        // the gap this test is about.
        c.meanwhile();
        clock().advance(CustomerServiceChat::kMessageDelay);
        loop().runUntilIdle();
        // Where the session still stands the message must arrive, so the cases that expect nothing
        // cannot pass merely because sending is broken.
        if (c.stands) {
            EXPECT_TRUE(loop().runUntil([&] {
                chat->view()->layoutIfNeeded();
                return chat->view()->findByText(application) != nullptr;
            }));
        } else {
            chat->view()->layoutIfNeeded();
            EXPECT_FALSE(chat->view()->findByText(application));
        }
        navigator->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The service chat belongs to the session that applied: a record (or its failure) answered
// after she signed out, or after another goddess signed in, opens no chat and sends nothing
// under the next account.
TEST_F(RankListVCTest, AnApplicationAnsweredAfterItsSessionEndedOpensNoChat) {
    // Pairs a reply with what happens before it arrives. Each of the two replies is tried with the
    // session kept, ended and replaced by another.
    struct Case {
        const char* name;
        const char* reply;
        std::function<void()> meanwhile;
        bool opensChat;
    };
    const char* record = R"({"errCode":200,"data":{"uid":"31","nickname":"客服小美"}})";
    const char* failure = R"({"errCode":500,"errMsg":"忙"})";
    const auto signOut = [] { UserCenter::sharedInstance().logout(); };
    const auto another = [] {
        UserCenter::sharedInstance().logout();
        AppWindowTest::signIn("2002", "林夕", 0);
    };
    const Case cases[] = {
        {"a record, she stayed", record, [] {}, true},
        {"a failure, she stayed", failure, [] {}, true},
        {"a record, she signed out", record, signOut, false},
        {"a failure, she signed out", failure, signOut, false},
        {"a record, another goddess signed in", record, another, false},
        {"a failure, another goddess signed in", failure, another, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signIn(0);
        const auto rank = openRank();
        service.reply("GET", CustomerServiceChat::kUserInfoPath, c.reply);
        // Holds the reply back, so that the session can change while the request is under way.
        service.hold("GET", CustomerServiceChat::kUserInfoPath);
        CustomerServiceChat::apply(rank, "申请");
        // Waits until the request has reached the service. Changing the session earlier would test
        // an application that had not been sent yet.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", CustomerServiceChat::kUserInfoPath) == 1; }));
        c.meanwhile();
        service.release("GET", CustomerServiceChat::kUserInfoPath);
        settle();
        // Runs past the message delay as well, so that a chat opened late would be seen by the
        // check below.
        clock().advance(CustomerServiceChat::kMessageDelay);
        loop().runUntilIdle();
        const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
        EXPECT_EQ(chat != nullptr, c.opensChat);
        if (chat) {
            EXPECT_EQ(chat->userInfo()->userID(), "31");
        }
        navigator->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
