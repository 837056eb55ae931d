/*
 * Opens whole profile pages against canned service replies and checks what depends on the viewer:
 * the right bar button, the bottom bar, the editor and whose profile is requested. Most tests go
 * through open(), which pushes a page and lets its first request finish, so the header and title
 * are already filled when the checks run. The session is read at several moments, when the page
 * loads, when edit is tapped and when a chat permission arrives, so the order of signing in,
 * opening and tapping matters in each test.
 */
#include "homes/UserProfileVC.h"

#include <gtest/gtest.h>

#include "account/ReportVC.h"
#include "account/SessionCases.h"
#include "chat/ChatPermission.h"
#include "chat/SmsListVC.h"
#include "homes/GoddessInfoModificationVC.h"
#include "homes/GoddessProfileHeaderView.h"
#include "homes/GoddessProfileVC.h"
#include "homes/HomesTest.h"
#include "homes/MensInfoModificationVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace {

// The cursor "4" is what the next-page request has to send back. The numbers arrive as strings,
// and the family as a list of picture addresses.
constexpr const char* kGoddessPage =
    R"({"errCode": 200, "data": {"uid": "2002", "sex": "0", "nickname": "叶知秋",)"
    R"( "nextpage": "4", "family": ["http://a/1.png"], "buyer_num": "23", "list": [{"sid": "1"}]}})";

class UserProfileVCTest : public HomesTest {
protected:
    // Both replies are in place before any test opens a page, since opening one already sends its
    // request.
    void SetUp() override {
        HomesTest::SetUp();
        service.reply("GET", "/api/user/nsshow", kGoddessPage);
        service.reply("GET", "/api/user/boyshow_new",
                      R"({"errCode": 200, "data": {"uid": "1001", "sex": "1", "nickname": "林默",)"
                      R"( "nextpage": "0", "list": []}})");
    }

    std::shared_ptr<UserProfileVC> open(const std::string& uid, bool goddess) {
        auto page = UserProfileVC::pageOfUser(uid, goddess);
        navigator->pushViewController(page, false);
        settle();
        return page;
    }

    // The right bar button's own text: "编辑" on one's own page, none for the report image.
    static std::string rightButtonText(UserProfileVC& page) {
        const auto& items = page.navigationItem()->rightBarButtonItems();
        const auto item = items.empty() ? nullptr : items.back();
        const auto button =
            item ? std::dynamic_pointer_cast<sys::Button>(item->customView()) : nullptr;
        // A missing item, or one that holds no button, gives "?". No case expects that, so an
        // absent button cannot pass for the report button, whose title is empty.
        return button ? button->title() : "?";
    }
};

TEST_F(UserProfileVCTest, OwnPagesEditOthersReportAndTheBarFollowsTheViewer) {
    struct Case {
        bool goddessViewer;
        const char* uid;
        bool goddessPage;
        const char* rightButton;
        const char* share;  // none: no bottom bar
        bool chat;
    };
    // Chat is expected only where a man looks at a goddess. A goddess on another goddess's page
    // gets no bottom bar at all, and the empty id behaves like the man's own id.
    for (const Case& c : {
             Case{false, "2002", true, "", "分享她的主页", true},
             Case{true, kGoddessID, true, "编辑", "分享我的主页", false},
             Case{true, "2002", true, "", nullptr, false},
             Case{false, kManID, false, "编辑", nullptr, false},
             Case{false, "", false, "编辑", nullptr, false},
         }) {
        if (c.goddessViewer)
            signInGoddess();
        else
            signInMan();
        const auto page = open(c.uid, c.goddessPage);
        SCOPED_TRACE(std::string(c.uid) + (c.goddessViewer ? " seen by a goddess" : " by a man"));
        EXPECT_EQ(rightButtonText(*page), c.rightButton);
        // Men's pages fail this cast, so the share and chat columns are not checked for them.
        if (const auto goddessPage = std::dynamic_pointer_cast<GoddessProfileVC>(page)) {
            EXPECT_EQ(goddessPage->bottomView() != nullptr, c.share != nullptr);
            if (c.share) {
                EXPECT_EQ(goddessPage->shareButton()->title(), c.share);
            }
            EXPECT_EQ(goddessPage->chatButton() != nullptr, c.chat);
        }
        // Each case starts again from the root, with its page opened under its own session.
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(UserProfileVCTest, APageWithoutAnIdShowsTheViewersOwnProfile) {
    open("", false);
    // The last request is the one this page sent; it must carry the signed-in man's id although
    // the page was given none.
    const auto request = service.requests("GET", "/api/user/boyshow_new").back();
    EXPECT_EQ(request.queryValue("uid"), kManID);
    EXPECT_FALSE(request.queryValue("nextpage")) << "a refresh sends no cursor";
}

TEST_F(UserProfileVCTest, EveryPageFillsTheHeaderAndTitlesThePage) {
    const auto page = open("2002", true);
    EXPECT_EQ(page->title(), "叶知秋");
    const auto header = std::dynamic_pointer_cast<GoddessProfileHeaderView>(page->headerView());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->userInfo()->userID(), "2002");
    EXPECT_EQ(page->tableView()->tableHeaderView(), header);
    // A header is created with height 0, so this height shows that the loaded record was laid out.
    EXPECT_GT(page->tableView()->tableHeaderView()->frame().height(), 320);

    // Type 1 asks for the next page, so the cursor of the first reply has to come back as "4".
    page->requestData(1);
    settle();
    EXPECT_EQ(service.requests("GET", "/api/user/nsshow").back().queryValue("nextpage"), "4");
}

TEST_F(UserProfileVCTest, EditOpensTheEditorOfTheViewersRoleAndReportNamesTheUser) {
    const auto mine = open(kManID, false);
    mine->onPersonalInfoEdit();
    EXPECT_TRUE(std::dynamic_pointer_cast<MensInfoModificationVC>(topAfterPush()));
    // The same page is used on purpose: its id is still the man's, yet the editor must now be the
    // goddess's, because the role is read at the tap.
    signInGoddess();
    mine->onPersonalInfoEdit();
    EXPECT_TRUE(std::dynamic_pointer_cast<GoddessInfoModificationVC>(topAfterPush()));

    const auto hers = open("2002", true);
    hers->reportUser();
    const auto report = std::dynamic_pointer_cast<ReportVC>(topAfterPush());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->beReportUserID(), "2002");
}

// A chat permission answered after the session that asked ended opens no chat and follows
// nobody under the token of whoever is signed in then.
TEST_F(UserProfileVCTest, AChatPermissionOfAnEndedSessionOpensNothing) {
    service.reply("GET", ChatPermission::kCheckPath,
                  R"({"errCode":200,"data":{"user_status":"1","msg":"","call_nums":"3"}})");
    service.reply("GET", ChatPermission::kFollowPath, R"({"errCode":200,"data":{}})");
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "周原", 1); })) {
        SCOPED_TRACE(c.name);
        signInMan();
        const auto page = std::dynamic_pointer_cast<GoddessProfileVC>(open("2002", true));
        ASSERT_TRUE(page);
        // Requests add up over the cases, so each case counts from its own start: with 1 before
        // and 2 after, the difference is 1.
        const auto follows = service.requests("GET", ChatPermission::kFollowPath).size();
        service.hold("GET", ChatPermission::kCheckPath);
        page->onClickedChat();
        // The check must be waiting at the service before the session changes. Otherwise the
        // change could come before the request, and the late answer would not be tested.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", ChatPermission::kCheckPath) == 1; }));
        // Runs between question and answer; the case's `stands` tells whether the session that
        // asked is still valid afterwards.
        c.meanwhile();
        service.release("GET", ChatPermission::kCheckPath);
        settle();
        // Both effects are tied to the same flag: a session that stands opens the chat and sends
        // one follow, an ended one does neither.
        EXPECT_EQ(!!std::dynamic_pointer_cast<SmsListVC>(topAfterPush()), c.stands);
        EXPECT_EQ(service.requests("GET", ChatPermission::kFollowPath).size() - follows,
                  c.stands ? 1u : 0u);
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

}  // namespace
