/*
 * Drives the scene editor from opening to upload against a scripted service, a hand-moved clock
 * and a navigator, all shared through the fixture. A test scripts the replies first, pushes the
 * editor through SceneManager, acts on it as a user would, and lets settle() finish the traffic.
 * It then reads the labels, the toasts, the alerts and the parts of the recorded multipart forms.
 * Screen changes are animated, so the clock has to move by the transition time before the top
 * screen is read.
 */
#include "feeds/SceneManageVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "feeds/FeedsTest.h"
#include "feeds/GoodsSceneManageVC.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "feeds/SceneEditModelItem.h"
#include "feeds/SceneManager.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "summon/voice/QYRecordButton.h"

namespace {

// The title and price appear in the labels, while the img URL comes back in the upload as its
// "photo" field.
constexpr const char* kGoods =
    R"({"errCode": 200, "data": {"gid": "30001", "title": "纯棉T恤", "price": "79.00",
        "img": "http://127.0.0.1:9/g.jpg"}})";

class SceneEditorTest : public feeds_test::ScreenTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        signIn(0);
    }
    // Scripts the info reply before the push, because opening the screen sends that request. The
    // model starts with nothing but a gid, so all else the editor shows about the goods comes from
    // `info`.
    std::shared_ptr<SceneManageVC> openEditor(std::int64_t type, const char* info = kGoods) {
        service.reply("GET", SceneManageVC::kInfoPath, info);
        auto model = std::make_shared<SceneEditModelItem>();
        model->goods()->setGid(std::string("30001"));
        auto editor = SceneManager::sceneManageWithModel(model, type);
        navigator->pushViewController(editor, false);
        settle();
        return editor;
    }
    // Focus comes first because starting to edit clears the hint; text inserted without it would
    // join the placeholder.
    void type(SceneManageVC& editor, const std::string& text) {
        editor.desTextView()->becomeFirstResponder();
        editor.desTextView()->insertText(text);
    }
    // Joins title and message so a test need not know which of the two carries the text. Gives an
    // empty string when no alert is up, and the last one when several are.
    std::string alertMessage() {
        loop().runUntilIdle();
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->title() + alerts.back()->message();
    }
    // A kept recording of two seconds, as the hold-to-record button makes it.
    void record(SceneManageVC& editor) {
        editor.startRecord();
        // The loop runs before the clock moves so that the start is handled first and the clip
        // measures the full two seconds.
        loop().runUntilIdle();
        clock().advance(2);
        editor.stopRecord();
        loop().runUntilIdle();
    }
    // Appends whole strings, not chars, since a unit such as "好" takes several bytes in UTF-8.
    static std::string repeated(const char* unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    }
};

TEST_F(SceneEditorTest, OnlyPublishingAndEditingHaveAnEditor) {
    EXPECT_TRUE(std::dynamic_pointer_cast<GoodsSceneManageVC>(
        SceneManager::sceneManageWithModel(std::make_shared<SceneEditModelItem>(), 1)));
    EXPECT_TRUE(SceneManager::sceneManageWithModel(std::make_shared<SceneEditModelItem>(), 2));
    EXPECT_FALSE(SceneManager::sceneManageWithModel(std::make_shared<SceneEditModelItem>(), 3));
}

TEST_F(SceneEditorTest, TheGoodsShowsAndTheCommentStartsAsAPrompt) {
    auto editor = openEditor(1);
    EXPECT_EQ(sent("GET", SceneManageVC::kInfoPath, "gid"), "30001");
    EXPECT_EQ(editor->desTextLabel()->text(), "纯棉T恤");
    EXPECT_EQ(editor->priceLabel()->text(), "￥79.00");
    EXPECT_EQ(editor->desTextView()->text(), SceneManageVC::kCommentHint);
    EXPECT_TRUE(editor->recordPlayView()->isHidden());
    EXPECT_FALSE(editor->recordButton()->isHidden());
    editor->desTextView()->becomeFirstResponder();
    EXPECT_EQ(editor->desTextView()->text(), "");
}

// The limit looks at the length before the change, not after it: 58 + 2 gives 60, which is not yet
// over, so a paste of 6 still goes in and makes 66. From there a change passes only if it replaces
// exactly one character.
TEST_F(SceneEditorTest, ACommentOverSixtyCharactersOnlyGivesUpOneAtATime) {
    auto editor = openEditor(1);
    const auto view = editor->desTextView();
    type(*editor, repeated("好", 58));
    EXPECT_TRUE(view->insertText("看看"));
    EXPECT_TRUE(view->insertText("一句粘贴的话")) << "60 characters take any change";
    EXPECT_EQ(sys::TextRange::utf16Length(view->text()), 66u);
    EXPECT_TRUE(toasts().empty());
    struct Case {
        sys::TextRange range;
        const char* replacement;
        bool taken;
    };
    // The delegate is asked directly, so the view keeps its 66 characters through all the cases.
    // {65, 1} deletes one and passes; {0, 1} with "xy" passes too, though it would make 67,
    // because only the replaced length counts. Deleting two or all 66 at once is refused.
    for (const Case& c : {
             Case{{66, 0}, "a", false},
             Case{{64, 2}, "", false},
             Case{{0, 66}, "", false},
             Case{{65, 1}, "", true},
             Case{{0, 1}, "xy", true},
         }) {
        EXPECT_EQ(editor->textViewShouldChangeTextInRange(*view, c.range, c.replacement), c.taken)
            << c.range.location << "+" << c.range.length << " " << c.replacement;
    }
    // One toast for each of the three refusals; the two accepted changes add none.
    EXPECT_EQ(toasts(), std::vector<std::string>(3, "输入字数超过限制"));
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(sys::TextRange::utf16Length(view->text()), 65u);
    view->setText(repeated("x", 60));
    // At exactly 60 the text is not over the limit, so even replacing all of it with 70 characters
    // is accepted.
    EXPECT_TRUE(editor->textViewShouldChangeTextInRange(*view, {0, 60}, repeated("y", 70)));
}

// Walks the checks in order: no comment raises an alert, 9 characters raise a toast, and neither
// sends a request. The tenth character lets the upload go.
TEST_F(SceneEditorTest, ATextCommentNeedsTenCharactersThenOpensTheNewScene) {
    auto editor = openEditor(1);
    editor->onClickConfirmButton();
    EXPECT_EQ(alertMessage(), "请录入语音或添加描述");
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("确定");
    type(*editor, repeated("好", 9));
    editor->onClickConfirmButton();
    EXPECT_EQ(toasts(), std::vector<std::string>{"输入字数最少为10字"});
    EXPECT_TRUE(service.requests("POST", GoodsSceneManageVC::kAddPath).empty());

    // An empty data object counts as a failed publish even with errCode 200. The editor stays
    // usable, so the same text can be confirmed again below.
    service.reply("POST", GoodsSceneManageVC::kAddPath, R"({"errCode": 200, "data": {}})");
    editor->desTextView()->insertText("看");
    editor->onClickConfirmButton();
    settle();
    EXPECT_EQ(toasts().back(), "请求失败，请重试");

    service.reply("POST", GoodsSceneManageVC::kAddPath, R"({"errCode": 200, "data": {"sid": 77}})");
    // Goes through the button's touch event this time, which also proves that the button is wired
    // to the confirm action.
    editor->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    // The last request is the one to inspect, since the failed attempt before it was recorded as
    // well.
    const auto sentForm = service.requests("POST", GoodsSceneManageVC::kAddPath).back();
    std::map<std::string, std::string> fields;
    for (const auto& part : sentForm.parts) fields[part.name] = part.bytes;
    EXPECT_EQ(fields["info"], repeated("好", 9) + "看");
    EXPECT_EQ(fields["gid"], "30001");
    EXPECT_EQ(fields["photo"], "http://127.0.0.1:9/g.jpg");
    EXPECT_EQ(fields["token"], kToken);
    // "sid" and "voice_del" belong to editing an existing scene, so a publish must leave them out
    // altogether, not send them empty.
    EXPECT_EQ(fields.count("sid"), 0u);
    EXPECT_EQ(fields.count("voice_del"), 0u);
    EXPECT_EQ(fields.count("voice"), 0u);
    EXPECT_EQ(fields.count("timespan"), 0u) << "no clip, no length";
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto detail =
        std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator->topViewController());
    ASSERT_TRUE(detail);
    // The reply carried sid as the number 77, and the detail screen holds it as text.
    EXPECT_EQ(detail->sid(), "77");
    EXPECT_TRUE(detail->popToRoot());
}

// The publish answer: a new scene opens only with its id, a reply without usable data says so,
// data without an id shows nothing more (the service may have kept the scene: a retry would
// publish it twice); and only while the session that published stands.
TEST_F(SceneEditorTest, APublishAnswerOpensTheNewSceneOnlyWhileItsSessionStands) {
    struct Case {
        const char* name;
        const char* reply;
        // Runs after the request has reached the service and before its reply is let go, so the
        // session changes while the publish is in flight.
        std::function<void()> meanwhile;
        bool opensScene;
        bool asksToRetry;
    };
    const Case cases[] = {
        {"a scene id", R"({"errCode": 200, "data": {"sid": 77}})", [] {}, true, false},
        {"empty data", R"({"errCode": 200, "data": {}})", [] {}, false, true},
        {"no object", R"({"errCode": 200, "data": [1]})", [] {}, false, true},
        {"data without an id", R"({"errCode": 200, "data": {"gid": "30001"}})", [] {}, false,
         false},
        {"she signed out", R"({"errCode": 200, "data": {"sid": 77}})",
         [] { UserCenter::sharedInstance().logout(); }, false, false},
        {"another goddess signed in", R"({"errCode": 200, "data": {"sid": 77}})",
         [] {
             UserCenter::sharedInstance().logout();
             AppWindowTest::signIn("2002", "林夕", 0);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the root screen with a fresh sign-in, because the later cases end
        // signed out or under another account.
        navigator->popToRootViewControllerAnimated(false);
        UserCenter::sharedInstance().logout();
        signIn(0);
        clock().advance(5);  // earlier toasts are gone
        loop().runUntilIdle();
        const auto editor = openEditor(1);
        type(*editor, repeated("好", 10));
        service.reply("POST", GoodsSceneManageVC::kAddPath, c.reply);
        // Holding the reply, then waiting until one request is pending, fixes the order: request
        // sent, session changed, answer delivered. Without the hold the answer could arrive before
        // the change.
        service.hold("POST", GoodsSceneManageVC::kAddPath);
        editor->onClickConfirmButton();
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("POST", GoodsSceneManageVC::kAddPath) == 1; }));
        c.meanwhile();
        service.release("POST", GoodsSceneManageVC::kAddPath);
        settle();
        const auto shown = toasts();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "请求失败，请重试"),
                  c.asksToRetry ? 1 : 0);
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        const auto detail =
            std::dynamic_pointer_cast<SceneDetailOfGoddessVC>(navigator->topViewController());
        EXPECT_EQ(detail != nullptr, c.opensScene);
        if (detail) {
            EXPECT_EQ(detail->sid(), "77");
        }
    }
}

// A clip is enough by itself: the ten-character minimum does not apply, and "info" goes out empty,
// not with the hint text.
TEST_F(SceneEditorTest, AVoiceCommentGoesAsAnAmrPart) {
    auto editor = openEditor(1);
    record(*editor);
    ASSERT_TRUE(editor->isRecord());
    EXPECT_FALSE(editor->recordPlayView()->isHidden());
    EXPECT_TRUE(editor->recordButton()->isHidden());
    EXPECT_EQ(editor->recordTimeLabel()->text(), "2\"");

    service.reply("POST", GoodsSceneManageVC::kAddPath,
                  R"({"errCode": 200, "data": {"sid": "78"}})");
    editor->onClickConfirmButton();
    settle();
    const auto sentForm = service.requests("POST", GoodsSceneManageVC::kAddPath).at(0);
    std::map<std::string, const testing::RecordedPart*> parts;
    // The map points into sentForm, a local copy that must outlive it.
    for (const auto& part : sentForm.parts) parts[part.name] = &part;
    ASSERT_TRUE(parts.count("voice"));
    EXPECT_EQ(parts["voice"]->contentType, "audio/AMR");
    EXPECT_TRUE(parts["voice"]->bytes.starts_with("#!AMR\n"));
    EXPECT_EQ(parts["info"]->bytes, "");
    EXPECT_EQ(parts["timespan"]->bytes, "2");
}

// The clip shown here comes from the reply, not from a recording on this screen. Confirming with
// it untouched sends voice_del "0"; after the delete button it is "1", and the 12-character text
// is then enough to pass as the comment.
TEST_F(SceneEditorTest, EditingTellsWhetherTheClipStays) {
    auto editor = openEditor(2, R"({"errCode": 200, "data": {"gid": "30001", "sid": "5",
        "voice": "http://127.0.0.1:9/v.amr", "timespan": "6", "info": "原来的评论，十个字以上了"}})");
    EXPECT_FALSE(editor->recordPlayView()->isHidden());
    EXPECT_EQ(editor->recordTimeLabel()->text(), "6\"");
    service.reply("POST", GoodsSceneManageVC::kEditPath,
                  R"({"errCode": 200, "data": {"sid": "5"}})");
    editor->onClickConfirmButton();
    settle();
    editor->onClickDelButton();
    EXPECT_TRUE(editor->recordPlayView()->isHidden());
    editor->onClickConfirmButton();
    settle();
    const auto requests = service.requests("POST", GoodsSceneManageVC::kEditPath);
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::string> voiceDel;
    for (const auto& request : requests) {
        for (const auto& part : request.parts) {
            if (part.name == "voice_del") voiceDel.push_back(part.bytes);
            if (part.name == "sid") {
                EXPECT_EQ(part.bytes, "5");
            }
        }
    }
    EXPECT_EQ(voiceDel, (std::vector<std::string>{"0", "1"}));
}

TEST_F(SceneEditorTest, LeavingAsksFirst) {
    // Taken before the editor is pushed, while the root is still on top.
    auto root = navigator->topViewController();
    auto editor = openEditor(1);
    editor->onClickBackButton();
    EXPECT_EQ(alertMessage(), "确认放弃当前页面操作？");
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("取消");
    // Gives a pop time to finish, so the check would notice if cancelling had left the screen
    // after all.
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), editor);
    editor->onClickBackButton();
    loop().runUntilIdle();
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("确定");
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_EQ(navigator->topViewController(), root);
}

}  // namespace
