/*
 * Drives the profile editor through its table, with the service's answers scripted, and checks the
 * requests that went out, the signed-in user that results and the rows shown. The fixture signs a
 * user in, pushes the editor and turns the recorded "api/user/edit" requests into Save values. The
 * scripted answer, the signed-in user and the list of requests are shared state, so an answer has
 * to be set or held before the edit that needs it, and loops count from the requests already
 * recorded. Late answers are played as hold, edit, act, release. The style, guide and
 * first-profile screens post to the same path and are covered beside the editor.
 */
#include "account/PersonalInfoModificationVC.h"

#include <gtest/gtest.h>

#include <atomic>

#include "account/AccountTestSupport.h"
#include "account/InfoSelectTableVC.h"
#include "account/MensStyleVC.h"
#include "account/ModifyUserInfoVC.h"
#include "account/PersonalInfoInputVC.h"
#include "account/UserGuideInfoModificationVC.h"
#include "platform/foundation/File.h"
#include "platform/kits/LocationManager.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/XAuthSign.h"
#include "summon/GoddessVoiceRecordVC.h"
#include "summon/voice/FileUrl.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/LoadingView.h"

namespace {

// Sex 1 gives the eight-row layout whose positions the tests use: 0 nickname, 2 signature, 3 city,
// 4 job, 6 hobbies, 7 styles. There is no "info" here, so the signature row starts out with its
// placeholder text.
constexpr const char* kEditedMan =
    R"({"uid": "1001", "token": "t-1001", "sex": 1, "nickname": "林默",
    "city": "北京", "jobname": "工程师", "starname": "白羊", "hobbies": "跑步", "kindname": "简约"})";
// Sex 0 gives the nine-row layout with the voice introduction at row 4. The clip's length is text
// here and a number in another test's user; the row shows 12" for this one.
constexpr const char* kEditedGoddess = R"({"uid": "2001", "token": "t-2001", "sex": 0,
    "nickname": "苏小暖", "nsjob": "造型师", "voice": "http://v/1.amr", "timespan": "12"})";

// Tests in this fixture start with the app launched and a save answer for the man in place, but
// with nobody signed in by the fixture itself; open() or signIn() does that.
class ProfileEditorTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
        // The default answer is about user 1001. A test that saves as the goddess has to replace
        // it, because an answer about a user other than the signed-in one counts as a failed save.
        answer(kEditedMan);
    }

    // The service answers every save with this user (its "data").
    void answer(const std::string& user) {
        // The text is spliced in as raw JSON, so it must be a complete object: {"uid": "1001"}
        // becomes {"errCode": 200, "data": {"uid": "1001"}}. The answer stays in force for later
        // saves until another one is scripted.
        service.reply("POST", "/api/user/edit", R"({"errCode": 200, "data": )" + user + "}");
    }

    std::shared_ptr<PersonalInfoModificationVC> open(const char* user) {
        // Signing in comes before the push because the editor builds its rows from the signed-in
        // user when its view loads. Opening a second editor in the same test therefore also
        // changes who is signed in.
        signIn(user);
        auto screen = sys::Object::make<PersonalInfoModificationVC>();
        push(screen);
        return screen;
    }

    std::vector<std::string> titles(PersonalInfoModificationVC& screen) {
        std::vector<std::string> out;
        for (const auto& [title, text] : screen.infoArray()) out.push_back(title);
        return out;
    }

    // Taps the row, types into the text input it opens and confirms.
    void typeInto(PersonalInfoModificationVC& screen, std::int64_t row, const std::string& text) {
        screen.tableView()->selectRow(sys::IndexPath::forRow(row, 0));
        settle();
        // A fatal assertion ends only this helper, not the test that called it. If the row opened
        // some other screen, nothing is typed and the caller goes on to fail at its own wait or
        // check.
        const auto input = std::dynamic_pointer_cast<PersonalInfoInputVC>(topScreen());
        ASSERT_TRUE(input);
        // The input comes prefilled with the row's text; setText replaces all of it, so `text` is
        // the complete new value and not an addition.
        input->textView()->setText(text);
        input->navigationItem()->rightBarButtonItem()->sendAction();
        settle(0.5);  // the pop, while a toast (1 s) would still show
    }

    // Opens the goddess's voice row, holds the microphone for `seconds`, lets go and confirms;
    // answers the clip's file URL.
    std::string recordVoiceIntro(PersonalInfoModificationVC& screen, double seconds) {
        // Row 4 is the voice row in the goddess's layout only. In the man's layout the same
        // position is the job picker, and this helper would report that there is no recorder.
        screen.tableView()->selectRow(sys::IndexPath::forRow(4, 0));
        settle();
        const auto recorder = std::dynamic_pointer_cast<GoddessVoiceRecordVC>(topScreen());
        if (!recorder) {
            // The helper returns a string, and the fatal assertions of the test library work only
            // in functions returning void. The failure is therefore recorded by hand and an empty
            // path returned.
            ADD_FAILURE() << "no recorder";
            return {};
        }
        const auto control = recorder->voiceRecord();
        // The touch is delivered to the key window, so the middle of the control is converted from
        // the control's own coordinates to the window's; a null target view stands for the window.
        const sys::Point centre = control->convertPoint(control->bounds().center(), nullptr);
        auto& finger = sys::EventDispatch::sharedInstance();
        finger.touchDown(sys::Application::shared().keyWindow(), centre);
        // Work queued by the touch runs before the clock moves. The time advanced next is then
        // time spent recording, which the length of the clip depends on.
        loop().runUntilIdle();
        clock().advance(seconds);
        finger.touchUp(centre);
        settle();
        // The path is read before the confirmation hands the clip to the editor. Callers use it
        // afterwards to check that the file was removed once its save went through.
        const std::string clip = recorder->audioPath();
        recorder->confirmBtn()->sendActions(sys::ControlEvent::TouchUpInside);
        settle();
        return clip;
    }

    // The edit requests so far: their plain fields and the names of their file parts.
    struct Save {
        // Values are the raw bytes of the parts, so numbers are compared as text: a length of
        // three seconds is sys::Value("3").
        sys::Dictionary fields;
        std::vector<std::string> files;
    };
    std::vector<Save> saves() const {
        std::vector<Save> out;
        // The list is rebuilt from all recorded requests on each call, oldest first. front() is
        // the first save of the test, back() the latest, and an index keeps naming the same save
        // as more arrive.
        for (const auto& request : service.requests("POST", "/api/user/edit")) {
            Save save;
            for (const auto& part : request.parts) {
                // A part with a file name is an upload and only its field name is kept. Tests that
                // look at the uploaded bytes or the content type go to the recorded request
                // itself.
                if (part.fileName.empty()) {
                    save.fields.set(part.name, part.bytes);
                } else {
                    save.files.push_back(part.name);
                }
            }
            out.push_back(std::move(save));
        }
        return out;
    }
    static bool signatureHolds(const sys::Dictionary& fields) {
        // Works on a copy without "s", since the signature is computed over the other fields.
        // Signing them again must give the value that was sent; a signature made before a later
        // edit was added would not match.
        sys::Dictionary unsigned_ = fields;
        unsigned_.remove("s");
        return XAuthSign::encryptionWithValueParams(unsigned_)["s"] == fields["s"];
    }
};

TEST_F(ProfileEditorTest, RowsPerRole) {
    const auto man = open(kEditedMan);
    EXPECT_EQ(titles(*man), (std::vector<std::string>{"名字", "性别", "签名", "城市", "职业",
                                                      "星座", "爱好", "范儿"}));
    EXPECT_EQ(man->infoArray()[1].second, "男");
    // The stored signature is missing for this user, and the row shows the placeholder instead of
    // an empty text.
    EXPECT_EQ(man->infoArray()[2].second, PersonalInfoModificationVC::kNoSignature);
    EXPECT_EQ(man->infoArray()[4].second, "工程师");
    settle();
    const auto gender = man->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(1, 0));
    EXPECT_EQ(gender->accessoryType(), sys::TableViewCellAccessoryType::None);
    EXPECT_EQ(
        man->tableView()->cellForRowAtIndexPath(sys::IndexPath::forRow(0, 0))->accessoryType(),
        sys::TableViewCellAccessoryType::DisclosureIndicator);
    // The gender row has no disclosure arrow and tapping it must push nothing, so the editor
    // itself is still the top screen afterwards.
    man->tableView()->selectRow(sys::IndexPath::forRow(1, 0));
    settle();
    EXPECT_EQ(topScreen(), man) << "the gender is not editable";

    const auto goddess = open(kEditedGoddess);
    EXPECT_EQ(goddess->infoArray().size(), 9u);
    EXPECT_EQ(goddess->infoArray()[1].second, "女");
    // The voice row is inserted after the city and moves what follows down by one: her job is at 5
    // while the man's is at 4. The row's text is the length with a double quote for seconds.
    EXPECT_EQ(goddess->infoArray()[4], (PersonalInfoModificationVC::InfoRow{"喜欢的男生", "12\""}));
    EXPECT_EQ(goddess->infoArray()[5].second, "造型师");
    const auto silent =
        open(R"({"uid": "2002", "sex": 0, "voice": "http://v/2.amr", "timespan": 0})");
    // A voice URL alone is not enough for the row to show something: with a length of 0 it stays
    // empty and does not show 0".
    EXPECT_EQ(silent->infoArray()[4].second, "");
}

TEST_F(ProfileEditorTest, EachEditIsOneSignedSaveAndOneNotification) {
    const auto screen = open(kEditedMan);
    // The reference follows the live counter, so it is taken before the edit and read after the
    // save. A copy would stay at its first value.
    const int& updates = count(kUserInfoUpdateNotification);
    // The answer leaves out the city on purpose. Row 3 held 北京 before the save and must be empty
    // after it, which shows that the rows come from the answered user and not just from the edited
    // field.
    answer(
        R"({"uid": "1001", "token": "t-1001", "sex": 1, "nickname": "林墨", "hobbies": "跑步"})");
    // The spaces around the name are trimmed by the text input, so the request must carry 林墨
    // alone.
    typeInto(*screen, 0, "  林墨 ");
    ASSERT_TRUE(waitForSaves(*screen, 1));
    settle();
    const auto save = saves().front();
    EXPECT_EQ(save.fields["nickname"], sys::Value("林墨"));
    EXPECT_EQ(save.fields["token"], sys::Value("t-1001"));
    EXPECT_TRUE(signatureHolds(save.fields));
    EXPECT_TRUE(save.files.empty());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->nickName(), "林墨");
    EXPECT_EQ(screen->infoArray()[3].second, "") << "rows rebuilt from the reply's user";
    EXPECT_TRUE(screen->editInfo().empty());

    // Blank and newline trim to an empty text, which the nickname row refuses with a toast.
    // Nothing becomes pending, so the request count stays at 1.
    typeInto(*screen, 0, " \n");
    EXPECT_EQ(toasts(), std::vector<std::string>{PersonalInfoModificationVC::kEmptyNickname});
    EXPECT_EQ(saves().size(), 1u) << "an empty nickname is refused without a request";
    // With no pending edits the call returns without a request, and the callback must not run
    // either: it belongs to a successful save, and here there was none.
    screen->onEditFinishedSuccess([] { FAIL() << "nothing pending, nothing runs"; });
    settle();
    EXPECT_EQ(saves().size(), 1u);
}

TEST_F(ProfileEditorTest, FailedSaveKeepsTheChangeForTheNextSaveWithAFreshSignature) {
    const auto screen = open(kEditedMan);
    const int& updates = count(kUserInfoUpdateNotification);
    // The refusal is in the body's errCode, together with the message that the toast is expected
    // to show word for word.
    service.reply("POST", "/api/user/edit", R"({"errCode": 500, "errMsg": "保存失败"})");
    typeInto(*screen, 6, "游泳");
    ASSERT_TRUE(waitForSaves(*screen, 1));
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
    EXPECT_EQ(screen->infoArray()[6].second, "游泳") << "the edited row stays";
    EXPECT_EQ(screen->editInfo()["hobbies"], sys::Value("游泳"));
    // Signing happens on a copy for each save. A signature stored among the pending edits would be
    // sent along with the next one, although the fields have changed by then.
    EXPECT_FALSE(screen->editInfo().contains("s")) << "pending edits are never signed in place";

    answer(kEditedMan);
    typeInto(*screen, 2, "你好");
    ASSERT_TRUE(waitForSaves(*screen, 2));
    const auto second = saves().back();
    // Only the signature row was edited this time, yet the hobby from the failed save goes out
    // with it, under a signature that covers both fields.
    EXPECT_EQ(second.fields["hobbies"], sys::Value("游泳"));
    EXPECT_EQ(second.fields["info"], sys::Value("你好"));
    EXPECT_TRUE(signatureHolds(second.fields));
    // The notification is counted over both saves: the failed one posted nothing, the successful
    // one posted once.
    EXPECT_EQ(updates, 1);
}

TEST_F(ProfileEditorTest, AFailedSaveMarksItsRowUnsavedUntilASaveSucceeds) {
    const auto screen = open(kEditedMan);
    // Reads the label of the cell and not infoArray, because the unsaved mark is added only when
    // the cell is made. After a failure infoArray still holds plain 游泳 while the cell shows it
    // with the mark.
    const auto shownHobby = [&] {
        return screen->tableView()
            ->cellForRowAtIndexPath(sys::IndexPath::forRow(6, 0))
            ->detailTextLabel()
            ->text();
    };
    service.reply("POST", "/api/user/edit", R"({"errCode": 500, "errMsg": "保存失败"})");
    typeInto(*screen, 6, "游泳");
    ASSERT_TRUE(waitForSaves(*screen, 1));
    EXPECT_EQ(shownHobby(), std::string("游泳") + PersonalInfoModificationVC::kUnsavedMark);

    answer(R"({"uid": "1001", "token": "t-1001", "sex": 1, "hobbies": "游泳"})");
    // The edit that goes through is on row 2, but the save carries the pending hobby too, so it is
    // row 6 that has to lose its mark.
    typeInto(*screen, 2, "你好");
    ASSERT_TRUE(waitForSaves(*screen, 2));
    EXPECT_EQ(shownHobby(), "游泳");
}

TEST_F(ProfileEditorTest, OneSaveAtATimeAndEditsMadeMeanwhileFollowIt) {
    const auto screen = open(kEditedMan);
    // A held request stays unanswered until release(), which keeps the first save on its way while
    // further edits are made.
    service.hold("POST", "/api/user/edit");
    typeInto(*screen, 6, "游泳");
    ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
    // Two kinds of edit are made during the save: a field the first request does not carry, and a
    // new value for one that it does. Both must wait and leave together in a single second save.
    typeInto(*screen, 2, "你好");
    typeInto(*screen, 6, "爬山");
    settle();
    EXPECT_EQ(service.waiting("POST", "/api/user/edit"), 1u) << "the second save waits";

    // The service keeps the hobby each save sends.
    service.reply("POST", "/api/user/edit", [](const testing::RecordedRequest& request) {
        // The answer echoes the hobby of its own request. The first answer thus brings 游泳 back
        // while 爬山 is already pending, and the editor must neither drop the newer value nor take
        // it for saved.
        std::string hobbies;
        for (const auto& part : request.parts) {
            if (part.name == "hobbies") hobbies = part.bytes;
        }
        return testing::FakeReply{R"({"errCode": 200, "data": {"uid": "1001", "token": "t-1001",)"
                                  R"( "sex": 1, "hobbies": ")" +
                                  hobbies + R"("}})"};
    });
    service.release("POST", "/api/user/edit");
    ASSERT_TRUE(waitForSaves(*screen, 2));
    const auto all = saves();
    EXPECT_EQ(all[0].fields["hobbies"], sys::Value("游泳"));
    EXPECT_FALSE(all[0].fields.contains("info"));
    // The value changed after the first save left, so the success of that save does not settle it:
    // 游泳 was sent, 爬山 is pending, and the difference keeps the field for the second request.
    EXPECT_EQ(all[1].fields["hobbies"], sys::Value("爬山")) << "changed again meanwhile";
    EXPECT_EQ(all[1].fields["info"], sys::Value("你好"));
    EXPECT_TRUE(signatureHolds(all[1].fields));
    EXPECT_EQ(screen->infoArray()[6].second, "爬山");
}

TEST_F(ProfileEditorTest, EditsMadeWhileASaveWasOnItsWayFollowItAfterTheManLeft) {
    auto screen = open(kEditedMan);
    service.hold("POST", "/api/user/edit");
    typeInto(*screen, 6, "游泳");
    ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
    typeInto(*screen, 2, "你好");
    // Popping takes the editor from the navigator and the reset below drops the test's own
    // reference. The queued edit must go out although no screen is left that shows it.
    navigator()->popToRootViewControllerAnimated(false);
    screen.reset();
    settle();
    // Set before the release, so the held save and the one that follows are both answered with
    // this user.
    answer(R"({"uid": "1001", "token": "t-1001", "sex": 1, "info": "你好"})");
    service.release("POST", "/api/user/edit");
    // Counts the recorded requests directly, since there is no editor left to hand to
    // waitForSaves.
    ASSERT_TRUE(waitFor([&] { return service.requests("POST", "/api/user/edit").size() == 2; }));
    EXPECT_EQ(saves()[1].fields["info"], sys::Value("你好")) << "the edit he made is not lost";
    ASSERT_TRUE(waitFor([&] {
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        return user && user->signature() == "你好";
    }));
}

TEST_F(ProfileEditorTest, CityRowSavesTheDistrictOfTheDevicesPlace) {
    struct Case {
        const char* name;
        std::optional<sys::Location> fix;  // none: locating fails
        const char* saved;                 // none: nothing saved
        const char* alert;
        const char* toast;
    };
    // A place with a known district, against coordinates for which no district is found. The
    // second case separates a working location without a place from a location that could not be
    // had at all.
    const sys::Location shanghai{{31.23, 121.47}, 10, {}};
    const sys::Location nowhere{{0, 0}, 10, {}};
    for (const Case& c : {
             Case{"district", shanghai, "黄浦区", nullptr, nullptr},
             // Located but placed nowhere: the device's location works, only the place is
             // unknown.
             Case{"no place", nowhere, nullptr, nullptr, PersonalInfoModificationVC::kNoDistrict},
             Case{"denied", std::nullopt, nullptr, PersonalInfoModificationVC::kNoLocation,
                  nullptr},
         }) {
        // The denied case starts out authorised as well; its refusal comes as an error in answer
        // to the request for a location.
        sys::LocationManager::setAuthorizationForTesting(sys::LocationAuthorization::WhenInUse);
        const auto screen = open(kEditedMan);
        // Requests pile up over the cases of the loop, so the expectation is relative: before + 1
        // where a district is saved, before where nothing is.
        const std::size_t before = saves().size();
        screen->tableView()->selectRow(sys::IndexPath::forRow(3, 0));
        if (c.fix) {
            sys::LocationManager::deliverLocation(*c.fix);
        } else {
            sys::LocationManager::failWithError({"denied", sys::LocationManager::kErrorDenied});
        }
        // A later fix belongs to no tap.
        sys::LocationManager::deliverLocation(shanghai);
        if (c.toast) {
            EXPECT_TRUE(waitFor([&] { return !toasts().empty(); })) << c.name;
        }
        // Toasts are copied before settling because they vanish with time; by the end of settle()
        // the list could already be empty.
        const auto shownToasts = toasts();
        settle();
        // Waiting makes sense only where a save is expected. In the other cases settle() has given
        // a stray request its chance, and the count below shows that none went out.
        if (c.saved) waitFor([&] { return saves().size() > before; });
        const auto all = saves();
        if (c.saved) {
            ASSERT_EQ(all.size(), before + 1) << c.name;
            EXPECT_EQ(all.back().fields["city"].asString(), c.saved);
        } else {
            EXPECT_EQ(all.size(), before) << c.name;
        }
        const auto alerts = sys::AlertView::visibleAlerts();
        EXPECT_EQ(alerts.empty() ? "" : alerts.front()->title(), c.alert ? c.alert : "") << c.name;
        EXPECT_EQ(shownToasts,
                  c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{})
            << c.name;
        // Alerts are shared by the whole app, so one left open would be taken for the next case's
        // alert.
        for (const auto& alert : alerts) alert->dismissWithClickedButtonIndex(0, false);
        navigator()->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ProfileEditorTest, PickersSaveTheChosenIdAndShowItsName) {
    service.reply("GET", "/api/pub/job_list",
                  R"({"errCode": 200, "data": {"list": [{"id": "2", "name": "设计师"}]}})");
    const auto screen = open(kEditedMan);
    screen->tableView()->selectRow(sys::IndexPath::forRow(4, 0));
    settle();
    const auto picker = std::dynamic_pointer_cast<InfoSelectTableVC>(topScreen());
    ASSERT_TRUE(picker);
    // The list arrives from the service after the picker is shown, so the row can be tapped only
    // once the entry is there.
    ASSERT_TRUE(waitFor([&] { return picker->infoArray().size() == 1; }));
    settle();
    picker->tableView()->selectRow(sys::IndexPath::forRow(0, 0));
    ASSERT_TRUE(waitForSaves(*screen, 1));
    // The job goes up as its id under "jid": the entry with id 2 and name 设计师 sends 2 and not the
    // name.
    EXPECT_EQ(saves().front().fields["jid"], sys::Value("2"));
}

TEST_F(ProfileEditorTest, StyleRowShowsWhatTheStyleScreenSaved) {
    service.reply("GET", "/api/home/kind_list",
                  R"({"errCode": 200, "data": [{"id": "1", "name": "简约"}]})");
    const auto screen = open(kEditedMan);
    screen->tableView()->selectRow(sys::IndexPath::forRow(7, 0));
    settle();
    const auto styles = std::dynamic_pointer_cast<MensStyleVC>(topScreen());
    ASSERT_TRUE(styles);
    ASSERT_TRUE(
        waitFor([&] { return styles->collectionViewModel()->modelItemArray().size() == 1; }));
    // The answer names two styles although only 简约 can be chosen. A row showing both must have
    // taken them from the saved user and not from the selection.
    answer(R"({"uid": "1001", "token": "t-1001", "sex": 1, "kid": "1", "kindname": "简约,运动"})");
    styles->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
    styles->onConfirmButtonClicked();
    ASSERT_TRUE(waitFor([&] { return topScreen() == screen; }));
    settle();
    EXPECT_EQ(screen->infoArray()[7].second, "简约,运动");
    // The style screen has already saved when it closes. The editor only refreshes its row, so a
    // second request would mean that it saved the same choice again.
    EXPECT_EQ(saves().size(), 1u) << "only the style screen's own save";
}

// A style save belongs to the session it went out under. While that stands the signed-in user
// and the editor's 范儿 row take the reply's styles, whether or not he stayed on the style
// screen; once he signed out, or another man signed in, the user, his file, the row and the
// screens shown stay as they are.
TEST_F(ProfileEditorTest, AStyleSaveAnsweredLateActsOnlyWhileItsSessionStands) {
    service.reply("GET", "/api/home/kind_list",
                  R"({"errCode": 200, "data": [{"id": "1", "name": "简约"}]})");
    // His style differs both from the first man's 简约 and from the late answer's styles, so a value
    // that crossed from one session to the other would show.
    constexpr const char* kOtherMan =
        R"({"uid": "1002", "token": "t-1002", "sex": 1, "nickname": "周然", "kindname": "街头"})";
    struct Case {
        const char* name;
        // The pointer is passed by reference so that a case can drop the test's own hold on the
        // style screen before the answer comes.
        std::function<void(std::shared_ptr<MensStyleVC>&)> meanwhile;
        const char* userAfter;  // "" signed out
        const char* stylesAfter;
        const char* rowAfter;  // the editor's 范儿 row
    };
    // The editor stays alive in all four cases. While user 1001 is signed in, the answer changes
    // both user and row to 简约,运动; after a logout or a change of user the row keeps the 简约 it was
    // built with.
    const Case cases[] = {
        {"he stayed", [](auto&) {}, "1001", "简约,运动", "简约,运动"},
        {"he went back to the editor",
         [&](auto& styleScreen) {
             navigator()->popViewControllerAnimated(false);
             styleScreen.reset();
         },
         "1001", "简约,运动", "简约,运动"},
        {"he signed out", [](auto&) { UserCenter::sharedInstance().logout(); }, "", "", "简约"},
        {"another man signed in",
         [&](auto&) {
             UserCenter::sharedInstance().logout();
             signIn(kOtherMan);
         },
         "1002", "街头", "简约"},
    };
    const auto styles = [] {
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        return user ? user->kidName() : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the screens and the session of the previous case, which may have ended signed out
        // or as user 1002, so that each case starts from the same point.
        navigator()->popToRootViewControllerAnimated(false);
        UserCenter::sharedInstance().logout();
        const auto editor = open(kEditedMan);
        editor->tableView()->selectRow(sys::IndexPath::forRow(7, 0));
        settle();
        auto styleScreen = std::dynamic_pointer_cast<MensStyleVC>(topScreen());
        ASSERT_TRUE(styleScreen);
        ASSERT_TRUE(waitFor(
            [&] { return styleScreen->collectionViewModel()->modelItemArray().size() == 1; }));
        answer(R"({"uid": "1001", "token": "t-1001", "sex": 1, "kid": "1",
            "kindname": "简约,运动"})");
        styleScreen->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
        service.hold("POST", "/api/user/edit");
        styleScreen->onConfirmButtonClicked();
        ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
        c.meanwhile(styleScreen);
        settle();
        const bool stands = std::string(c.userAfter) == "1001";
        // Taken after settle(), so that screen changes caused by the logout or the new sign-in are
        // over. A difference after the release can then only come from the late answer.
        const auto shownBefore = topScreen();
        service.release("POST", "/api/user/edit");
        // Two of the cases must end without a visible change, so there is no effect to wait for;
        // the end of the network activity shows that the answer has been received.
        ASSERT_TRUE(waitFor(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        settle();
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        EXPECT_EQ(styles(), c.stylesAfter);
        EXPECT_EQ(editor->infoArray()[7].second, c.rowAfter);
        if (!stands) {
            EXPECT_EQ(topScreen(), shownBefore) << "the screens shown stay";
        }
        // Dropping the user held in memory forces a read from the file. The two checks that follow
        // show that the stored user agrees with the one seen before.
        UserCenter::sharedInstance().resetForTesting();  // read back from the file
        EXPECT_EQ(UserCenter::currentUserID(), c.userAfter);
        EXPECT_EQ(styles(), c.stylesAfter);
    }
}

TEST_F(ProfileEditorTest, VoiceGoesUpOnlyWhileTheClipIsNew) {
    const auto screen = open(kEditedGoddess);
    const auto clip = QYRecordAudio::filePath("AudioRecordTmp");
    auto& audio = QYRecordAudio::sharedInstance();
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Granted);
    // The clip is recorded directly, without the recorder's screen, and handed over later through
    // the callback. It runs for 3.2 seconds and is reported as 3, since the editor deals in whole
    // seconds.
    audio.startRecordWithFilePath(clip, nullptr);
    loop().runUntilIdle();
    clock().advance(3.2);
    audio.stopRecord();

    const auto record = [&](const std::string& path, std::int64_t seconds) {
        screen->tableView()->selectRow(sys::IndexPath::forRow(4, 0));
        settle();
        const auto recorder = std::dynamic_pointer_cast<GoddessVoiceRecordVC>(topScreen());
        ASSERT_TRUE(recorder);
        // Calling the callback by hand lets the test choose any path and length, including a file
        // that does not exist. Going back afterwards puts the editor on top again for the next
        // row.
        recorder->recordCallback()(path, seconds);
        recorder->navback();
        settle();
    };
    service.reply("POST", "/api/user/edit", R"({"errCode": 500, "errMsg": "保存失败"})");
    record(fileUrlForPath(clip), 3);
    ASSERT_TRUE(waitForSaves(*screen, 1));
    EXPECT_EQ(saves()[0].files, std::vector<std::string>{"voice"});
    EXPECT_EQ(saves()[0].fields["timespan"], sys::Value("3"));
    // The voice is the last part of the request. It is sent as AMR, and the bytes must begin with
    // the header that marks an AMR file.
    const auto amr = service.requests("POST", "/api/user/edit")[0].parts.back();
    EXPECT_EQ(amr.contentType, "audio/AMR");
    EXPECT_TRUE(amr.bytes.starts_with("#!AMR\n"));

    answer(
        R"({"uid": "2001", "token": "t-2001", "sex": 0, "voice": "http://v/3.amr", "timespan": "3"})");
    // After the failure filePath still names the local clip, so a save started by an unrelated row
    // has to carry the voice again.
    typeInto(*screen, 7, "读书");
    ASSERT_TRUE(waitForSaves(*screen, 2));
    EXPECT_EQ(saves()[1].files, std::vector<std::string>{"voice"}) << "again after the failure";
    // The successful save replaced filePath with the service's http URL. That is no local file, so
    // this save goes out without a voice part.
    typeInto(*screen, 7, "旅行");
    ASSERT_TRUE(waitForSaves(*screen, 3));
    EXPECT_TRUE(saves()[2].files.empty()) << "the saved clip is not sent again";
    EXPECT_EQ(screen->filePath(), "http://v/3.amr");

    // A clip whose file cannot be found does not stop the save: the length 5 is sent as a field
    // and the file part is left out.
    record("file:///no/such/clip.caf", 5);
    ASSERT_TRUE(waitForSaves(*screen, 4));
    EXPECT_TRUE(saves()[3].files.empty());
    EXPECT_EQ(saves()[3].fields["timespan"], sys::Value("5"));
}

TEST_F(ProfileEditorTest, AVoiceRecordedWhileASaveIsOnItsWayGoesUpWithTheNextSave) {
    const auto screen = open(kEditedGoddess);
    const auto clip = QYRecordAudio::filePath("AudioRecordTmp");
    auto& audio = QYRecordAudio::sharedInstance();
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Granted);
    audio.startRecordWithFilePath(clip, nullptr);
    loop().runUntilIdle();
    clock().advance(3.2);
    audio.stopRecord();

    answer(kEditedGoddess);
    service.hold("POST", "/api/user/edit");
    typeInto(*screen, 7, "读书");
    ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
    screen->tableView()->selectRow(sys::IndexPath::forRow(4, 0));
    settle();
    const auto recorder = std::dynamic_pointer_cast<GoddessVoiceRecordVC>(topScreen());
    ASSERT_TRUE(recorder);
    // The clip arrives while the hobby save is still unanswered, so its own save has to wait in
    // the queue.
    recorder->recordCallback()(fileUrlForPath(clip), 3);
    recorder->navback();
    settle();

    // The held answer carries the user's old voice URL. Taking it as filePath at this point would
    // lose the new clip, and the second save would send a length of 3 without its recording.
    service.release("POST", "/api/user/edit");
    ASSERT_TRUE(waitForSaves(*screen, 2));
    const auto second = saves()[1];
    EXPECT_EQ(second.fields["timespan"], sys::Value("3"));
    EXPECT_EQ(second.files, std::vector<std::string>{"voice"})
        << "the clip recorded meanwhile goes up with its length";
}

// Each clip is a file of its own: one recorded while the save of the one before is on its way
// goes up with the save it triggers, with its own length, whether or not that length differs.
// Once up, a clip's file is removed.
TEST_F(ProfileEditorTest, AClipRecordedWhileTheLastOneIsSavedGoesUpWithItsOwnLength) {
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Granted);
    struct Case {
        double seconds;
        const char* timespan;
    };
    // The second length differs from the first in one case and equals it in the other. With 3.4
    // twice, both saves say "3", so a new clip cannot be told by its length and has to be
    // recognised by its file.
    for (const Case& second : {Case{5.4, "5"}, Case{3.4, "3"}}) {
        SCOPED_TRACE(second.seconds);
        const std::size_t before = saves().size();
        const auto screen = open(kEditedGoddess);
        answer(kEditedGoddess);
        service.hold("POST", "/api/user/edit");
        // The first clip's save is held while the second is recorded. Both files must exist side
        // by side, because the first is still needed until its answer is in.
        const std::string first = recordVoiceIntro(*screen, 3.4);
        ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
        const std::string next = recordVoiceIntro(*screen, second.seconds);
        service.release("POST", "/api/user/edit");
        ASSERT_TRUE(waitForSaves(*screen, before + 2)) << "the second clip goes up";

        const auto sent = service.requests("POST", "/api/user/edit");
        const Case expected[] = {{3.4, "3"}, second};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& request = sent[before + i];
            EXPECT_EQ(saves()[before + i].fields["timespan"], sys::Value(expected[i].timespan));
            ASSERT_EQ(request.parts.back().name, "voice") << "save " << i;
            // The length field alone does not show which recording was sent. The uploaded AMR is
            // decoded and measured, and must be within 0.1 seconds of the time the microphone was
            // held.
            const double length = QYRecordAudio::getAudioTime(QYRecordAudio::decodeAmr(
                sys::Data(request.parts.back().bytes.begin(), request.parts.back().bytes.end())));
            EXPECT_NEAR(length, expected[i].seconds, 0.1) << "save " << i << " carries its clip";
        }
        // Both saves have succeeded by now, so neither file is needed any more. The helper's value
        // has to be a file URL here, since the converted path is used without a check.
        for (const std::string& clip : {first, next}) {
            EXPECT_FALSE(std::filesystem::exists(*pathOfFileUrl(clip))) << clip;
        }
    }
}

TEST_F(ProfileEditorTest, AnEditHeldBackBehindAFailedSaveIsStillSent) {
    const auto screen = open(kEditedMan);
    const auto shownRow = [&](std::int64_t row) {
        return screen->tableView()
            ->cellForRowAtIndexPath(sys::IndexPath::forRow(row, 0))
            ->detailTextLabel()
            ->text();
    };
    // The first save fails; later ones keep what they carry.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The handler is handed to the service, so it shares the counter through a pointer and copies
    // of it count together. The first call finds 0 and refuses; later calls find 1 or more and
    // echo the fields they were sent.
    service.reply("POST", "/api/user/edit", [calls](const testing::RecordedRequest& request) {
        if ((*calls)++ == 0) return testing::FakeReply{R"({"errCode": 500, "errMsg": "保存失败"})"};
        std::string hobbies;
        std::string info;
        for (const auto& part : request.parts) {
            if (part.name == "hobbies") hobbies = part.bytes;
            if (part.name == "info") info = part.bytes;
        }
        return testing::FakeReply{R"({"errCode": 200, "data": {"uid": "1001", "token": "t-1001",)"
                                  R"( "sex": 1, "hobbies": ")" +
                                  hobbies + R"(", "info": ")" + info + R"("}})"};
    });
    service.hold("POST", "/api/user/edit");
    typeInto(*screen, 6, "游泳");
    ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }));
    // This edit is queued behind a save that is about to fail. The queue must move on after a
    // failure just as after a success, without another tap.
    typeInto(*screen, 2, "你好");
    service.release("POST", "/api/user/edit");

    ASSERT_TRUE(waitForSaves(*screen, 2)) << "the held-back edit goes out after the failure";
    // A request is recorded before its answer has been handled, so the rows are checked only after
    // the pending edits have been cleared.
    ASSERT_TRUE(waitFor([&] { return screen->editInfo().empty(); }));
    const auto second = saves()[1];
    EXPECT_EQ(second.fields["info"], sys::Value("你好"));
    EXPECT_EQ(second.fields["hobbies"], sys::Value("游泳")) << "with the failed edit again";
    EXPECT_TRUE(signatureHolds(second.fields));
    EXPECT_TRUE(screen->editInfo().empty());
    // An exact match with the plain text also shows that the mark from the first failure is gone.
    EXPECT_EQ(shownRow(6), "游泳");
    EXPECT_EQ(shownRow(2), "你好");
}

TEST_F(ProfileEditorTest, AProfileSaveAnsweredAfterTheManLeftStillBecomesTheSignedInUser) {
    service.reply("GET", "/api/home/kind_list",
                  R"({"errCode": 200, "data": [{"id": "1", "name": "简约"}]})");
    const auto pickPicture = [this] {
        const auto picker =
            std::dynamic_pointer_cast<sys::ImagePicker>(navigator()->presentedViewController());
        ASSERT_TRUE(picker);
        picker->pickImageForTesting(sys::Image::blank({30, 30}, 1, sys::Color::whiteColor()));
    };
    // The name of a case doubles as the nickname in its answer, so the final check tells exactly
    // whose save became the signed-in user.
    struct Case {
        const char* save;
        std::function<void()> start;  // opens the screens and sends the save
        // Only the editor's own save posts the notification; the style, guide and first-profile
        // saves are expected to post none.
        int updates;                  // NOTI_USERINFO_UPDATE posted for it
        const char* uid = "1001";     // who is signed in: the reply is about that user
    };
    const std::vector<Case> cases{
        {"a row of the editor", [&] { typeInto(*open(kEditedMan), 0, "林墨"); }, 1},
        {"the voice intro",
         [&] {
             open(kEditedGoddess)->tableView()->selectRow(sys::IndexPath::forRow(4, 0));
             settle();
             const auto recorder = std::dynamic_pointer_cast<GoddessVoiceRecordVC>(topScreen());
             ASSERT_TRUE(recorder);
             // A missing file is enough here: the save goes out with the length alone, and no
             // recording has to be made.
             recorder->recordCallback()("file:///no/such/clip.caf", 5);
         },
         1, "2001"},
        {"the style choice of the editor",
         [&] {
             const auto editor = open(kEditedMan);
             editor->tableView()->selectRow(sys::IndexPath::forRow(7, 0));
             settle();
             const auto styles = std::dynamic_pointer_cast<MensStyleVC>(topScreen());
             ASSERT_TRUE(styles);
             ASSERT_TRUE(waitFor(
                 [&] { return styles->collectionViewModel()->modelItemArray().size() == 1; }));
             styles->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
             styles->onConfirmButtonClicked();
         },
         0},
        {"the guide's picture",
         [&] {
             signIn(kEditedMan);
             auto guide = sys::Object::make<UserGuideInfoModificationVC>();
             push(guide);
             guide->tableView()->selectRow(sys::IndexPath::forRow(0, 0));
             settle();
             pickPicture();
         },
         0},
        {"the first profile",
         [&] {
             // This user is marked as new and has no gender yet, so the gender is picked from the
             // sheet before the profile is confirmed.
             signIn(R"({"uid": "1001", "token": "t-1001", "isFirst": "1", "nickname": "林默",
                 "avatar": "http://a/1.jpg"})");
             auto first = sys::Object::make<ModifyUserInfoVC>();
             push(first);
             first->genderButton()->sendActions(sys::ControlEvent::TouchUpInside);
             settle();
             pressSheetButton("男");
             first->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
         },
         0},
    };
    for (const Case& c : cases) {
        const int& updates = count(kUserInfoUpdateNotification);
        // The uid has to be that of the user the case signs in, 2001 for the voice and 1001 for
        // the others; otherwise the answer would be refused as being about somebody else.
        answer(std::string(R"({"uid": ")") + c.uid + R"(", "token": "t-)" + c.uid +
               R"(", "sex": 1, "nickname": ")" + c.save + R"(", "kid": "1", "isFirst": "0"})");
        service.hold("POST", "/api/user/edit");
        c.start();
        ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/edit") == 1; }))
            << c.save;
        // The screens go before the answer does. What the release brings must reach the signed-in
        // user without a screen that waits for it.
        navigator()->popToRootViewControllerAnimated(false);
        settle();
        service.release("POST", "/api/user/edit");
        const auto nickname = [] {
            const auto user = UserCenter::sharedInstance().currentUserInfo();
            return user ? user->nickName() : std::string();
        };
        EXPECT_TRUE(waitFor([&] { return nickname() == c.save; })) << c.save;
        settle();
        // Read after settle(), so that a notification posted late would still be counted.
        EXPECT_EQ(updates, c.updates) << c.save;
        UserCenter::sharedInstance().resetForTesting();  // read back from the file
        EXPECT_EQ(nickname(), c.save);
    }
}

TEST_F(ProfileEditorTest, ASaveAnsweredAboutAnotherUserEndsAsAFailedOneAndCanBeMadeAgain) {
    service.reply("GET", "/api/home/kind_list",
                  R"({"errCode": 200, "data": [{"id": "1", "name": "简约"}]})");
    // Looks through the multipart parts first and falls back to the form fields of the request, so
    // one helper serves saves of both forms.
    const auto partOf = [](const testing::RecordedRequest& request, std::string_view name) {
        for (const auto& part : request.parts) {
            if (part.name == name) return std::optional<std::string>(part.bytes);
        }
        return request.formValue(name);
    };
    const auto pickGuidePicture = [this](TNBaseViewController& guide) {
        dynamic_cast<UserGuideInfoModificationVC&>(guide).tableView()->selectRow(
            sys::IndexPath::forRow(0, 0));
        settle();
        const auto picker =
            std::dynamic_pointer_cast<sys::ImagePicker>(navigator()->presentedViewController());
        ASSERT_TRUE(picker);
        picker->pickImageForTesting(sys::Image::blank({30, 30}, 1, sys::Color::whiteColor()));
        // The picker's dismissal alone: a refusal that comes meanwhile keeps its toast in sight.
        settle(sys::ViewController::kTransitionDuration);
    };
    struct Case {
        // A case pairs a save that the answer turns into a failure with what the man does next,
        // and tells how to recognise the first change in the second request.
        const char* save;
        std::function<std::shared_ptr<TNBaseViewController>()> open;
        std::function<void(TNBaseViewController&)> first;  // the save the service refuses
        std::function<void(TNBaseViewController&)> again;  // what the man does next
        const char* message;
        std::function<bool(const testing::RecordedRequest&)> carriesTheFirst;
    };
    const std::vector<Case> cases{
        {"a row of the editor", [&] { return open(kEditedMan); },
         [&](TNBaseViewController& s) {
             typeInto(dynamic_cast<PersonalInfoModificationVC&>(s), 6, "游泳");
         },
         [&](TNBaseViewController& s) {
             // The editor's second step edits another row on purpose: the refused hobby has to
             // come along from the pending edits. The other two cases simply repeat their first
             // step.
             typeInto(dynamic_cast<PersonalInfoModificationVC&>(s), 2, "你好");
         },
         "提交失败，请检查网络",
         [&](const testing::RecordedRequest& r) { return partOf(r, "hobbies") == "游泳"; }},
        {"a new man's styles",
         [&]() -> std::shared_ptr<TNBaseViewController> {
             signIn(R"({"uid": "1001", "token": "t-1001", "isFirst": "1", "sex": 1})");
             auto styles = sys::Object::make<MensStyleVC>();
             push(styles);
             EXPECT_TRUE(waitFor(
                 [&] { return styles->collectionViewModel()->modelItemArray().size() == 1; }));
             styles->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
             return styles;
         },
         [](TNBaseViewController& s) { dynamic_cast<MensStyleVC&>(s).onConfirmButtonClicked(); },
         [](TNBaseViewController& s) { dynamic_cast<MensStyleVC&>(s).onConfirmButtonClicked(); },
         "加载失败，请检查网络",
         [&](const testing::RecordedRequest& r) { return r.formValue("kid") == "1"; }},
        {"the guide's picture",
         [&]() -> std::shared_ptr<TNBaseViewController> {
             signIn(kEditedMan);
             auto guide = sys::Object::make<UserGuideInfoModificationVC>();
             push(guide);
             return guide;
         },
         pickGuidePicture, pickGuidePicture, "提交失败，请检查网络",
         [&](const testing::RecordedRequest& r) { return partOf(r, "photo").has_value(); }},
    };
    for (const Case& c : cases) {
        const std::size_t before = service.requests("POST", "/api/user/edit").size();
        // Both conditions are needed. The request is recorded while the answer is still to come,
        // and a hidden spinner alone could also mean that nothing has been sent yet.
        const auto ended = [&](const TNBaseViewController& screen, std::size_t saves) {
            return waitFor([&] {
                return service.requests("POST", "/api/user/edit").size() == before + saves &&
                       screen.loadingView()->isHidden();
            });
        };
        const auto screen = c.open();
        // The service reports success, but for user 1002 while 1001 is signed in. The screen must
        // treat this as a failure, show its own message and leave the signed-in user alone.
        answer(R"({"uid": "1002", "token": "t-1002", "sex": 1, "nickname": "别人"})");
        c.first(*screen);
        ASSERT_TRUE(ended(*screen, 1)) << c.save << ": the spinner goes";
        EXPECT_EQ(toasts(), std::vector<std::string>{c.message}) << c.save;
        EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->userID(), "1001") << c.save;
        settle(2);  // the toast goes

        answer(R"({"uid": "1001", "token": "t-1001", "sex": 1, "isFirst": "0"})");
        c.again(*screen);
        ASSERT_TRUE(ended(*screen, 2)) << c.save << ": the next save goes out";
        // The second request must hold the change that the refused save carried, so that nothing
        // entered before the failure has to be entered again.
        EXPECT_TRUE(c.carriesTheFirst(lastRequest("POST", "/api/user/edit"))) << c.save;
        settle(2);
        EXPECT_TRUE(toasts().empty()) << c.save;
        navigator()->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ProfileEditorTest, SignatureRowIsAsHighAsItsText) {
    // Asks the editor for the height directly, so the result does not depend on which cells the
    // table has on screen.
    const auto height = [](PersonalInfoModificationVC& screen, std::int64_t row) {
        return screen.heightForRowAtIndexPath(*screen.tableView(), sys::IndexPath::forRow(row, 0));
    };
    // One line of 14 points (16.8 high) plus 40.
    const auto screen = open(R"({"uid": "1001", "sex": 1, "info": "短"})");
    EXPECT_DOUBLE_EQ(height(*screen, 2), 56.8);
    const auto wordy = open(R"({"uid": "1001", "sex": 1,
        "info": "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"})");
    // 200 points hold 14 characters of 14 points, as 14 * 14 = 196. Forty characters need three
    // lines, which gives 3 * 16.8 + 40 = 90.4.
    EXPECT_DOUBLE_EQ(height(*wordy, 2), 3 * 16.8 + 40) << "forty characters on lines of fourteen";
    // The city row does not grow with a text of its own, and a long signature above it changes
    // nothing: it keeps the standard 44.
    EXPECT_EQ(height(*wordy, 3), 44);
}

}  // namespace
