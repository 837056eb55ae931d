/*
 * Drives the fast-reply picker and its manager against a scripted service, checking both what is
 * sent and what is shown. A typical test scripts the list, opens the picker, opens the manager
 * from it and calls the button handlers directly. Work only proceeds when the test runs the loop
 * or advances the clock, so each step waits for its effect before checking. The rows after a
 * change are the ones scripted as its answer, not ones derived from the typed text.
 */
#include "chat/FastReplyVC.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "chat/ChatListsTest.h"
#include "chat/FastReplyCell.h"
#include "chat/FastReplyListCell.h"
#include "chat/FastReplyView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TextView.h"
#include "shell/HttpRequestEngine.h"
#include "ui/CommonModelItem.h"
#include "ui/LoadingView.h"
#include "ui/TNListModel.h"

namespace {

// Builds a successful answer in the service's format by joining strings. Nothing is escaped, so
// ids and names must not contain quotes or backslashes. An empty argument gives an empty list,
// which is how a test scripts the deletion of the last reply.
std::string listReply(const std::vector<std::pair<std::string, std::string>>& replies) {
    std::string list;
    for (const auto& [id, name] : replies) {
        if (!list.empty()) list += ",";
        list += R"({"id":")" + id + R"(","name":")" + name + R"("})";
    }
    return R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[)" + list + "]}}";
}

// Records the texts the picker sends, in order, so a test can compare the whole sequence.
struct Picked : FastReplyViewDelegate {
    std::vector<std::string> texts;
    void fastReplyViewSendMessage(const std::string& text) override { texts.push_back(text); }
};

class FastReplyTest : public ChatListsTest {
protected:
    // Expects the list answer to be scripted already. The hidden refresh indicator marks the end
    // of the request whether it succeeded or failed, so the failure test can use this helper too.
    std::shared_ptr<FastReplyView> openPicker() {
        auto picker = sys::Object::make<FastReplyView>(window()->bounds());
        picker->setDelegate(picked);
        window()->addSubview(picker);
        EXPECT_TRUE(loop().runUntil([&] { return picker->refreshIndicator()->isHidden(); }));
        return picker;
    }
    // Goes through the picker's own way of opening the manager, so the initial list and the close
    // block are the real ones. The result is null if another screen is on top.
    std::shared_ptr<FastReplyVC> openManager(const std::shared_ptr<FastReplyView>& picker) {
        picker->addNewReply();
        loop().runUntilIdle();
        return std::dynamic_pointer_cast<FastReplyVC>(navigator->topViewController());
    }
    // Returns the texts in row order. The cast is not checked, so every row has to be a
    // CommonModelItem.
    static std::vector<std::string> names(FastReplyVC& manager) {
        std::vector<std::string> texts;
        for (const auto& item : manager.tableViewModel()->modelItemArray()) {
            texts.push_back(std::dynamic_pointer_cast<CommonModelItem>(item)->name());
        }
        return texts;
    }
    // A table has cells only for rows it has laid out, so the row's area is laid out before the
    // cell is asked for.
    static std::shared_ptr<FastReplyListCell> row(FastReplyVC& manager, std::int64_t index) {
        const auto table = manager.tableView();
        table->layoutRowsInRect(table->rectForRowAtIndexPath({0, index}));
        return std::dynamic_pointer_cast<FastReplyListCell>(
            table->cellForRowAtIndexPath({0, index}));
    }
    // Answers the next change with the list and waits for the manager's reload.
    void save(FastReplyVC& manager, const char* path,
              const std::vector<std::pair<std::string, std::string>>& replies,
              const std::function<void()>& action) {
        // The answer is scripted and the requests so far are counted before the action runs. A
        // hidden loading view alone would also be true before anything was sent, and in a test
        // with two deletes the first request must not count as the second.
        service.reply("GET", path, listReply(replies));
        const std::size_t before = service.requests("GET", path).size();
        action();
        ASSERT_TRUE(loop().runUntil([&] {
            return service.requests("GET", path).size() > before &&
                   manager.loadingView()->isHidden();
        }));
    }
    static std::string confirmTitle(FastReplyVC& manager) {
        return manager.confirmButton()->title();
    }

    std::shared_ptr<Picked> picked = std::make_shared<Picked>();
};

TEST_F(FastReplyTest, ThePickerSendsTheTappedReplyAsItIs) {
    service.reply("GET", FastReplyView::kListPath, listReply({{"1", "你好"}, {"2", "稍等"}}));
    const auto picker = openPicker();
    ASSERT_EQ(picker->dataArray().size(), 2u);
    // Row 1 is the second reply, so the delegate must hear exactly that text, and the list must
    // still hold both replies afterwards.
    picker->didSelectRowAtIndexPath(*picker->tableView(), {0, 1});
    EXPECT_EQ(picked->texts, (std::vector<std::string>{"稍等"}));
    EXPECT_EQ(picker->dataArray().size(), 2u);

    // Longer replies get taller rows: the text's height plus 45.
    const auto shortRow = FastReplyCell::cellHeight(picker->dataArray()[0], 0).value();
    // Only the order of the heights is checked, as the exact values depend on the font. The long
    // name is 30 letters followed by a Chinese sentence, enough to wrap; the short one has some
    // height of its own and so exceeds the bare 45.
    auto longReply = std::make_shared<CommonModelItem>();
    longReply->parseData(TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
        {{"name", std::string(30, 'x') + "这是一条很长很长很长很长很长很长很长很长的快捷回复"}})));
    EXPECT_GT(FastReplyCell::cellHeight(longReply, 0).value(), shortRow);
    EXPECT_GT(shortRow, 45);
}

TEST_F(FastReplyTest, AFailedListLeavesThePickerEmpty) {
    // The failure is in the body's errCode. openPicker returning also shows that the indicator
    // goes away after a failed load.
    service.reply("GET", FastReplyView::kListPath, R"({"errCode":500,"errMsg":"忙"})");
    const auto picker = openPicker();
    EXPECT_TRUE(picker->dataArray().empty());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
}

// One journey through the manager in which each step builds on the last: a refused empty text, an
// add, an edit of the added reply and the close.
TEST_F(FastReplyTest, AddEditDeleteAndCloseHandTheListBack) {
    service.reply("GET", FastReplyView::kListPath, listReply({{"1", "你好"}}));
    const auto picker = openPicker();
    const auto manager = openManager(picker);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"你好"}));

    // Empty text: nothing is sent.
    manager->onClickCOnfirm(*manager->confirmButton());
    EXPECT_TRUE(shows(FastReplyVC::kEmptyAlert));
    EXPECT_TRUE(service.requests("GET", FastReplyVC::kAddPath).empty());
    // The alert is dismissed before the next step.
    sys::AlertView::visibleAlerts().back()->pressButtonAtIndex(0);

    manager->contentTV()->setText("马上来");
    save(*manager, FastReplyVC::kAddPath, {{"1", "你好"}, {"2", "马上来"}},
         [&] { manager->onClickCOnfirm(*manager->confirmButton()); });
    EXPECT_EQ(service.requests("GET", FastReplyVC::kAddPath).back().queryValue("name"), "马上来");
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"你好", "马上来"}));
    // The cleared text and the add title show that edit mode was left, which happens only after a
    // successful answer.
    EXPECT_EQ(manager->contentTV()->text(), "");
    EXPECT_EQ(confirmTitle(*manager), "添加");

    // Tapping edit copies the reply into the input area and changes the button's title; nothing is
    // sent until the confirm below.
    row(*manager, 1)->onClickEdit(*row(*manager, 1)->editButton());
    EXPECT_EQ(manager->contentTV()->text(), "马上来");
    EXPECT_EQ(confirmTitle(*manager), "修改");
    manager->contentTV()->setText("马上就来");
    // The path is written out because kEditPath has no leading slash, while the service files the
    // request under the resolved path.
    save(*manager, "/api/user/custom_edit", {{"1", "你好"}, {"2", "马上就来"}},
         [&] { manager->onClickCOnfirm(*manager->confirmButton()); });
    const auto edit = service.requests("GET", "/api/user/custom_edit").back();
    // The id comes from the edited item and the name from the input area, so the service can tell
    // which reply gets the new text.
    EXPECT_EQ(edit.queryValue("id"), "2");
    EXPECT_EQ(edit.queryValue("name"), "马上就来");
    EXPECT_EQ(confirmTitle(*manager), "添加");
    EXPECT_EQ(manager->editItem(), nullptr);

    // The picker must reappear with the manager's final rows, including the edited text, without
    // loading its list again in this test.
    manager->navback();
    loop().runUntilIdle();
    EXPECT_FALSE(picker->isHidden());
    ASSERT_EQ(picker->dataArray().size(), 2u);
    EXPECT_EQ(picker->dataArray()[1]->name(), "马上就来");
}

// The right swipe back out of the manager hands the list back as "关闭" does: the picker shows
// again with the replies saved meanwhile.
TEST_F(FastReplyTest, SwipingBackOutOfTheManagerShowsThePickerAgain) {
    service.reply("GET", FastReplyView::kListPath, listReply({{"1", "你好"}}));
    const auto picker = openPicker();
    const auto manager = openManager(picker);
    ASSERT_TRUE(manager);
    manager->contentTV()->setText("马上来");
    save(*manager, FastReplyVC::kAddPath, {{"1", "你好"}, {"2", "马上来"}},
         [&] { manager->onClickCOnfirm(*manager->confirmButton()); });

    // This leaves without the close button, so the list has to travel by the parent change instead
    // of navback.
    sys::EventDispatch::sharedInstance().swipe(manager->view(), sys::SwipeDirectionRight);
    // The transition runs on the test's clock; without this step the manager would not have left
    // the stack yet.
    clock().advance(sys::ViewController::kTransitionDuration);
    loop().runUntilIdle();
    EXPECT_NE(navigator->topViewController(), manager);
    EXPECT_FALSE(picker->isHidden());
    ASSERT_EQ(picker->dataArray().size(), 2u);
    EXPECT_EQ(picker->dataArray()[1]->name(), "马上来");
}

// What the service refused of a save or a delete is hers whether or not the manager is still
// there: its text shows as a toast on the window and takes itself away. Once the session that
// asked has ended, nothing shows.
TEST_F(FastReplyTest, AFailedChangeShowsItsToastAlsoOnceTheManagerWent) {
    struct Change {
        const char* path;
        const char* refusal;
    };
    const Change changes[] = {{FastReplyVC::kAddPath, "保存失败"},
                              {FastReplyVC::kDeletePath, "删除失败"}};
    // Each session case runs four times: an add and a delete, each with the manager staying and
    // with it leaving. The case says what happens to the session while the answer is pending and
    // whether the refusal should still show.
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        for (const bool leaves : {false, true}) {
            for (const Change& change : changes) {
                SCOPED_TRACE(std::string(c.name) + (leaves ? ", manager gone, " : ", ") +
                             change.path);
                // Every round signs in afresh, as the round before may have ended or replaced the
                // session.
                signInMan();
                service.reply("GET", FastReplyView::kListPath, listReply({{"1", "你好"}}));
                service.reply("GET", change.path,
                              std::string(R"({"errCode":500,"errMsg":")") + change.refusal +
                                  R"(","data":{}})");
                // The answer is held back so that the manager can leave and the session can change
                // while the request is under way.
                service.hold("GET", change.path);
                const auto picker = openPicker();
                std::weak_ptr<FastReplyVC> weakManager;
                {
                    const auto manager = openManager(picker);
                    ASSERT_TRUE(manager);
                    // Only a weak pointer outlives this block. The strong one ends with it, so the
                    // check below can tell whether the pending request keeps the manager alive.
                    weakManager = manager;
                    if (change.path == FastReplyVC::kAddPath) {
                        manager->contentTV()->setText("马上来");
                        manager->onClickCOnfirm(*manager->confirmButton());
                    } else {
                        row(*manager, 0)->onClickDel(*row(*manager, 0)->deleteButton());
                    }
                    // The request must have reached the service before the manager leaves;
                    // otherwise the round would not test a change already sent.
                    ASSERT_TRUE(
                        loop().runUntil([&] { return service.waiting("GET", change.path) == 1; }));
                    if (leaves) manager->navback();
                }
                clock().advance(sys::ViewController::kTransitionDuration);
                loop().runUntilIdle();
                // A manager that left must be destroyed although its request is still waiting; one
                // that stayed is held by the navigator.
                EXPECT_EQ(weakManager.expired(), leaves) << "nothing else holds the manager";
                c.meanwhile();
                service.release("GET", change.path);
                settle();
                // The refusal shows exactly when the case says the session still stands, with the
                // manager there or not.
                EXPECT_EQ(shows(change.refusal), c.stands);
                EXPECT_FALSE(shows(HttpRequestEngine::kLoadFailedText)) << "nothing was cancelled";
                clock().advance(2);
                loop().runUntilIdle();
                EXPECT_FALSE(shows(change.refusal)) << "the toast takes itself away";
                // All rounds share one window and navigator, so the picker and a manager that
                // stayed are removed before the next round.
                picker->removeFromSuperview();
                navigator->popToRootViewControllerAnimated(false);
                settle();
            }
        }
    }
}

// Edit mode is tied to the reply's id: deleting another reply leaves it alone, deleting the edited
// one ends it, and a refused delete changes no rows.
TEST_F(FastReplyTest, DeletingTheReplyBeingEditedLeavesEditMode) {
    service.reply("GET", FastReplyView::kListPath, listReply({{"1", "你好"}, {"2", "稍等"}}));
    const auto manager = openManager(openPicker());
    row(*manager, 1)->onClickEdit(*row(*manager, 1)->editButton());
    ASSERT_EQ(confirmTitle(*manager), "修改");

    // Deleting another reply keeps the edit.
    save(*manager, FastReplyVC::kDeletePath, {{"2", "稍等"}},
         [&] { row(*manager, 0)->onClickDel(*row(*manager, 0)->deleteButton()); });
    // Row 0 was reply "1" while "2" is being edited. The ids differ, so the text and the edit
    // title stay even though the rows were replaced.
    EXPECT_EQ(service.requests("GET", FastReplyVC::kDeletePath).back().queryValue("id"), "1");
    EXPECT_EQ(confirmTitle(*manager), "修改");
    EXPECT_EQ(manager->contentTV()->text(), "稍等");

    save(*manager, FastReplyVC::kDeletePath, {},
         [&] { row(*manager, 0)->onClickDel(*row(*manager, 0)->deleteButton()); });
    // After the first delete the edited reply had moved up to row 0, so this second delete removed
    // it and its answer left the list empty.
    EXPECT_TRUE(names(*manager).empty());
    EXPECT_EQ(manager->editItem(), nullptr);
    EXPECT_EQ(confirmTitle(*manager), "添加");
    EXPECT_EQ(manager->contentTV()->text(), "");

    // A failed delete keeps the rows and shows the service's text.
    service.reply("GET", FastReplyVC::kAddPath, listReply({{"3", "好的"}}));
    manager->contentTV()->setText("好的");
    manager->onClickCOnfirm(*manager->confirmButton());
    // The list was empty before this add, so a single row means that the answer has arrived and
    // there is something to delete.
    ASSERT_TRUE(loop().runUntil([&] { return names(*manager).size() == 1; }));
    service.reply("GET", FastReplyVC::kDeletePath, R"({"errCode":400,"errMsg":"删不掉"})");
    row(*manager, 0)->onClickDel(*row(*manager, 0)->deleteButton());
    ASSERT_TRUE(loop().runUntil([&] { return shows("删不掉"); }));
    // Rows are replaced only by a successful answer, so the refused delete leaves the reply in
    // place.
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"好的"}));
}

}  // namespace
