/*
 * Exercises the call-list panel against a fake service, from the JSON of a page to the cells,
 * requests and pushed screens it leads to. A fixture signs the goddess in, opens the panel and
 * serves one or two pages. Paging and session tests hold a reply at the service, change something
 * while it waits, then release it and count requests and rows. The event loop and the clock are
 * advanced by hand, so a test must let them run before it checks a result.
 */
#include "summon/GoddessActionListView.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/UserCenter.h"
#include "chat/SmsListVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/HttpRequestEngine.h"
#include "summon/GodActionListModel.h"
#include "summon/GodGrabModel.h"
#include "summon/GodGrabRecordCell.h"
#include "summon/GodGrabWordCell.h"
#include "summon/SummonTest.h"
#include "ui/LoadingView.h"

namespace {

// Records the uid of each summons the panel reports, in order, so a repeated report would show up
// as a second entry.
struct Chats : GoddessActionListViewDelegate {
    std::vector<std::string> opened;
    void goddessChatWithModel(const std::shared_ptr<GodGrabModel>& model) override {
        opened.push_back(model->uid());
    }
};

// One list entry as JSON. The extra text goes in just before the closing brace and must bring its
// own leading comma, as in ,"state":"1".
std::string row(int uid, const std::string& extra) {
    return R"({"uid":")" + std::to_string(uid) + R"(","nickname":"男生)" + std::to_string(uid) +
           R"(","avatar":"","format_time":"05-12 10:30","num":"4")" + extra + "}";
}

// A successful reply around the given rows. The cursor "0" stands for the end of the list, another
// one such as "p2" for a page to follow.
std::string page(const std::vector<std::string>& rows, const std::string& nextpage) {
    std::string list;
    for (const auto& r : rows) list += (list.empty() ? "" : ",") + r;
    return R"({"errCode":200,"errMsg":"","data":{"nextpage":")" + nextpage + R"(","list":[)" +
           list + "]}}";
}

class GoddessActionListViewTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        signInGoddess();
    }

    // The panel in the window with the first page answered.
    std::shared_ptr<GoddessActionListView> open(const std::string& firstPage) {
        // The reply is registered before the panel is made, because making the panel already sends
        // the first request.
        service.reply("GET", GoddessActionListView::kListPath, firstPage);
        auto panel = sys::View::make<GoddessActionListView>(sys::Rect{0, 168, 320, 400});
        panel->setDelegate(chats);
        window()->addSubview(panel);
        // The spinner stops on success and on failure alike, so this wait also serves tests whose
        // first page is an error.
        EXPECT_TRUE(loop().runUntil([&] { return panel->refreshIndicator()->isHidden(); }));
        loop().runUntilIdle();
        return panel;
    }

    // Six rows with the cursor "p2", then two rows at the end.
    void serveTwoPages() {
        service.reply(
            "GET", GoddessActionListView::kListPath, [](const testing::RecordedRequest& request) {
                std::vector<std::string> first;
                for (int i = 0; i < 6; ++i) first.push_back(row(1001 + i, ""));
                // The cursor in the request picks the page: "p2" gets the last two rows, while "0"
                // or a missing cursor gets the first six.
                const bool second = request.queryValue("nextpage").value_or("") == "p2";
                return testing::FakeReply{second ? page({row(2001, ""), row(2002, "")}, "0")
                                                 : page(first, "p2")};
            });
    }

    template <class Cell>
    std::shared_ptr<Cell> cellAt(GoddessActionListView& panel, std::int64_t row) {
        // Lays out the rows down to the wanted one, at 80 points a row: index 2 needs a rect 240
        // high. The cast then yields null for a cell of another type, so a test for non-null also
        // checks which kind of row was built.
        panel.tableView()->layoutRowsInRect({0, 0, 320, 80.0 * (row + 1)});
        return std::dynamic_pointer_cast<Cell>(
            panel.tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(row, 0)));
    }

    // Owned by the fixture because the panel keeps its delegate weakly; a temporary would be gone
    // before the first tap.
    std::shared_ptr<Chats> chats = std::make_shared<Chats>();
};

TEST_F(GoddessActionListViewTest, EachRowShowsItsOutcome) {
    struct Case {
        std::string state;
        std::string text;
        sys::Color colour;
        double fontSize;
        bool arrow;
    };
    const sys::Color pink = sys::Color::rgb255(255, 100, 165);
    // States 1 and 3 show an outcome text. State 2, a missing state and the unknown 9 all leave
    // the row at grabbing, which shows the "num" of 4 from row() in large type. The arrow belongs
    // to the won row alone, the one that can be opened.
    const std::vector<Case> cases{
        {R"(,"state":"1")", "抢单成功", sys::Color::rgb255(38, 186, 18), 14, true},
        {R"(,"state":"3")", "抢单失败", sys::Color::white(1.0 / 3), 14, false},
        {R"(,"state":"2")", "4", pink, 25, false},
        {"", "4", pink, 25, false},
        {R"(,"state":"9")", "4", pink, 25, false},
    };
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) rows.push_back(row(1001 + i, cases[i].state));
    const auto panel = open(page(rows, "0"));
    ASSERT_EQ(panel->model()->modelItemArray().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto cell = cellAt<GodGrabCell>(*panel, static_cast<std::int64_t>(i));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->status()->text(), cases[i].text) << i;
        EXPECT_EQ(cell->status()->textColor(), cases[i].colour) << i;
        EXPECT_EQ(cell->status()->font().pointSize, cases[i].fontSize) << i;
        EXPECT_EQ(cell->arrow()->isHidden(), !cases[i].arrow) << i;
        EXPECT_EQ(cell->nickname()->text(), "男生" + std::to_string(1001 + i) + " 说：");
        EXPECT_EQ(cell->date()->text(), "05-12 10:30");
    }
}

TEST_F(GoddessActionListViewTest, ARowShowsTheVoiceRequestOrTheWantedClothing) {
    // The entries cover both contents at once (voice wins), an empty voice (the word shows), an
    // empty word, an object with a uid alone, and a bare string that must not become a row.
    const auto panel = open(
        page({row(1001, R"(,"word":"牛仔裤","voice":"http://127.0.0.1:1/a.amr","timespan":"16")"),
              row(1002, R"(,"word":"牛仔裤","voice":"")"), row(1003, R"(,"word":"")"),
              R"({"uid":"1004"})", R"("not an object")"},
             "0"));
    EXPECT_EQ(panel->model()->modelItemArray().size(), 4u) << "a non-object is skipped";
    const auto voice = cellAt<GodGrabRecordCell>(*panel, 0);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->timeLabel()->text(), "16\"");
    // 16 s lies halfway between 2 s and 30 s, so the width is halfway between 66 and 130: 66 + 32
    // = 98.
    EXPECT_EQ(voice->recordButton()->frame().width(), 98);
    const auto word = cellAt<GodGrabWordCell>(*panel, 1);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->content()->text(), "我想买牛仔裤");
    EXPECT_EQ(cellAt<GodGrabWordCell>(*panel, 2)->content()->text(), "我想买");
    const auto bare = cellAt<GodGrabWordCell>(*panel, 3);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->content()->text(), "") << "no word at all";
    EXPECT_EQ(bare->nickname()->text(), "") << "no nickname at all";

    // Both ends of the range, its middle, and a length beyond each end, where the width must stay
    // at 66 or 130.
    for (const auto& [seconds, width] :
         {std::pair{1.0, 66.0}, {2.0, 66.0}, {16.0, 98.0}, {30.0, 130.0}, {45.0, 130.0}}) {
        EXPECT_EQ(GodGrabRecordCell::recordImageWidthWithRecordDuration(seconds), width);
    }
}

TEST_F(GoddessActionListViewTest, OnlyAWonRowOpensItsChatAndOnlyOnce) {
    const auto panel = open(page({row(1001, R"(,"state":"3")"), row(1002, R"(,"state":"1")"),
                                  row(1003, R"(,"state":"2")"), row(1004, R"(,"state":"1")")},
                                 "0"));
    // A finger on the row's cell.
    const auto tapRow = [&](std::int64_t r) {
        sys::EventDispatch::sharedInstance().tap(
            panel->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(r, 0)));
    };
    // Index 0 is lost and index 2 still being grabbed: neither may push a screen or reach the
    // delegate.
    for (const std::int64_t r : {0, 2}) tapRow(r);
    EXPECT_TRUE(chats->opened.empty());
    EXPECT_EQ(navigator->viewControllers().size(), 1u);

    // A repeated tap on the same won row and a tap on another won row must both be ignored, since
    // the limit is one chat per panel and not per row.
    tapRow(1);
    tapRow(1);
    tapRow(3);
    EXPECT_EQ(chats->opened, std::vector<std::string>{"1002"});
    EXPECT_TRUE(panel->isChat());
    ASSERT_EQ(navigator->viewControllers().size(), 2u);
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->viewControllers().back());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userInfo()->userID(), "1002");
    EXPECT_EQ(chat->userInfo()->nickName(), "男生1002");
}

TEST_F(GoddessActionListViewTest, TheNextPageStartsAtTheRepliedCursor) {
    serveTwoPages();
    auto panel = sys::View::make<GoddessActionListView>(sys::Rect{0, 168, 320, 400});
    window()->addSubview(panel);
    // No scrolling is needed to reach eight rows: the table is 356 points high, so at 80 points a
    // row it builds indices 0 to 4, and index 4 is the last but one of six.
    ASSERT_TRUE(loop().runUntil([&] { return panel->model()->modelItemArray().size() == 8; }));
    const auto requests = service.requests("GET", GoddessActionListView::kListPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("nextpage"), "0");
    EXPECT_EQ(requests[1].queryValue("nextpage"), "p2");

    // The end: showing the last rows asks for nothing more.
    loop().runUntilIdle();
    // Builds all eight rows, including index 6, the last but one. The second page came with the
    // cursor "0", so that row must not send a third request.
    panel->tableView()->layoutRowsInRect({0, 0, 320, 80 * 8});
    loop().runUntilIdle();
    EXPECT_EQ(service.requests("GET", GoddessActionListView::kListPath).size(), 2u);
}

TEST_F(GoddessActionListViewTest, ANextPageOnItsWayIsAskedForOnce) {
    serveTwoPages();
    // Two rows high: the last but one row is not built with the first page.
    auto panel = sys::View::make<GoddessActionListView>(sys::Rect{0, 168, 320, 44 + 160});
    window()->addSubview(panel);
    ASSERT_TRUE(loop().runUntil([&] { return panel->model()->modelItemArray().size() == 6; }));
    // With the reply held, the next page stays under way during all three reloads below.
    service.hold("GET", GoddessActionListView::kListPath);
    // Each pass builds index 4 again and so asks for the next page again; the panel must let just
    // the first through.
    for (int i = 0; i < 3; ++i) {
        panel->tableView()->reloadData();
        panel->tableView()->layoutRowsInRect({0, 0, 320, 80 * 6});
    }
    service.release("GET", GoddessActionListView::kListPath);
    settle();
    // One request for the first page and one for the next. Three appended copies would give 12
    // rows instead of 8.
    EXPECT_EQ(service.requests("GET", GoddessActionListView::kListPath).size(), 2u);
    EXPECT_EQ(panel->model()->modelItemArray().size(), 8u) << "the page is appended once";
}

// A next page whose session ended on its way never comes: in the session now the rows ask for
// it again instead of waiting for it for good.
TEST_F(GoddessActionListViewTest, ANextPageOfAnEndedSessionIsAskedForAgain) {
    serveTwoPages();
    auto panel = sys::View::make<GoddessActionListView>(sys::Rect{0, 168, 320, 44 + 160});
    window()->addSubview(panel);
    ASSERT_TRUE(loop().runUntil([&] { return panel->model()->modelItemArray().size() == 6; }));
    // Rebuilds all six rows, among them index 4, which asks for the next page.
    const auto askForNextPage = [&] {
        panel->tableView()->reloadData();
        panel->tableView()->layoutRowsInRect({0, 0, 320, 80 * 6});
    };
    service.hold("GET", GoddessActionListView::kListPath);
    askForNextPage();
    // The request must have reached the service before the logout, or it would not belong to the
    // session that ends.
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", GoddessActionListView::kListPath) == 1; }));
    // She signs in again before the release, so the late reply meets a valid session, but not the
    // one it was requested in.
    UserCenter::sharedInstance().logout();
    signInGoddess();
    service.release("GET", GoddessActionListView::kListPath);
    settle();
    EXPECT_EQ(panel->model()->modelItemArray().size(), 6u) << "the ended session's page";
    askForNextPage();
    settle();
    // The first page, the next page that was dropped, and the next page asked for again.
    EXPECT_EQ(service.requests("GET", GoddessActionListView::kListPath).size(), 3u);
    EXPECT_EQ(panel->model()->modelItemArray().size(), 8u);
}

// The first page is the one that fails here, so the list stays empty and the service's message is
// shown.
TEST_F(GoddessActionListViewTest, AFailedPageLeavesTheRowsAndShowsTheError) {
    const auto panel = open(R"({"errCode":500,"errMsg":"服务器忙"})");
    EXPECT_TRUE(shows("服务器忙"));
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(GoddessActionListViewTest, BackSlidesThePanelOutAndRemovesIt) {
    const auto panel = open(page({row(1001, "")}, "0"));
    panel->setDireciton(QYAnimationView::kLeft);
    // Starts just right of the 320-point window, so showing the panel moves it to 0 and going back
    // returns it to 320.
    panel->setFrame({320, 168, 320, 400});
    panel->viewShow(true, false);
    EXPECT_EQ(panel->frame().x(), 0);
    panel->backButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // The way back is animated, so the panel is removed only after the clock has passed the whole
    // duration.
    clock().advance(QYAnimationView::kDefaultDuration);
    EXPECT_EQ(panel->frame().x(), 320);
    EXPECT_FALSE(panel->superview());
}

TEST_F(GoddessActionListViewTest, TheAvatarOpensTheMansProfile) {
    const auto panel = open(page({row(1007, "")}, "0"));
    const auto cell = cellAt<GodGrabCell>(*panel, 0);
    ASSERT_TRUE(cell);
    const auto& recognizers = cell->header()->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    // Setting the state to ended fires the recognizer directly, without a simulated touch.
    recognizers.front()->setState(sys::GestureRecognizerState::Ended);
    const auto profile =
        std::dynamic_pointer_cast<NormalUserProfileVC>(navigator->viewControllers().back());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), "1007");
}

// Her grab records are shown only to her session: a page answered after she signed out, or
// after a man signed in, adds no rows.
TEST_F(GoddessActionListViewTest, APageAnsweredAfterHerSessionEndedShowsNoRows) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::size_t rows;
    };
    // The first case is the control: it shows that a held page does arrive with its two rows when
    // the session goes on, so the zeros of the others come from the change of session.
    const Case cases[] = {
        {"she stayed signed in", [] {}, 2},
        {"she signed out", [] { UserCenter::sharedInstance().logout(); }, 0},
        {"a man signed in",
         [] {
             UserCenter::sharedInstance().logout();
             AppWindowTest::signIn(kManID, "林默", 1);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left nobody or a man signed in, so each one starts from a fresh
        // session of hers.
        UserCenter::sharedInstance().logout();
        signInGoddess();
        service.reply("GET", GoddessActionListView::kListPath,
                      page({row(1001, ""), row(1002, "")}, "0"));
        service.hold("GET", GoddessActionListView::kListPath);
        auto panel = sys::View::make<GoddessActionListView>(sys::Rect{0, 168, 320, 400});
        window()->addSubview(panel);
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", GoddessActionListView::kListPath) == 1; }));
        // Runs while the reply is held, so the session changes between the request and its answer.
        c.meanwhile();
        service.release("GET", GoddessActionListView::kListPath);
        settle();
        EXPECT_EQ(panel->model()->modelItemArray().size(), c.rows);
        EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), static_cast<std::int64_t>(c.rows));
        // Takes this case's panel out of the window before the next case adds its own.
        panel->removeFromSuperview();
    }
}

}  // namespace
