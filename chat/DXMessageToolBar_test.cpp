/*
 * Drives a real bar inside a window, through button events, focus, text insertion and touches, and
 * checks what its delegate hears. The fixture adds the bar to the window in SetUp(), which builds
 * its controls, and BarReports records the calls. A table of mode changes covers the buttons and
 * heights; the other tests take on text growth, sending, the emoji and more panels, hold-to-talk
 * and the placeholder. Time moves only as the tests advance the clock, so each helper lets the
 * animations pass before anything is checked.
 */
#include "chat/DXMessageToolBar.h"

#include <gtest/gtest.h>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/DXRecordView.h"
#include "chat/Emoji.h"
#include "chat/XHMessageTextView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

using Mode = DXMessageToolBar::Mode;

// Keeps heights, texts and other events in separate lists, so the order between two lists is not
// recorded. takesText plays a delegate with or without the text operation.
struct BarReports : DXMessageToolBarDelegate {
    bool takesText = true;
    std::vector<double> heights;
    std::vector<std::string> texts;
    std::vector<std::string> events;
    void didChangeFrameToHeight(double height) override { heights.push_back(height); }
    bool implementsDidSendText() const override { return takesText; }
    void didSendText(const std::string& text) override { texts.push_back(text); }
    void didSendFace(const std::string& text) override { events.push_back("face " + text); }
    void didStartRecordingVoiceAction(DXRecordView&) override { events.push_back("start"); }
    void didCancelRecordingVoiceAction(DXRecordView&) override { events.push_back("cancel"); }
    void didFinishRecoingVoiceAction(DXRecordView&) override { events.push_back("finish"); }
    void didDragOutsideAction(DXRecordView&) override { events.push_back("out"); }
    void didDragInsideAction(DXRecordView&) override { events.push_back("in"); }
    void didClickPhotoAction() override { events.push_back("photo"); }
    void didClickFastReplyAction() override { events.push_back("fastReply"); }
    void didClickSendAwardAction() override { events.push_back("award"); }
};

class DXMessageToolBarTest : public testing::SandboxTest {
protected:
    enum class Event { Face, More, Switch, TapText, Resign };

    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>();
        window->makeKeyAndVisible();
        // The bar's bottom edge is at 518 + 50 = 568, the value the height checks rely on.
        bar = sys::View::make<DXMessageToolBar>(sys::Rect{0, 518, 320, 50});
        bar->setDelegate(reports);
        // Adding the bar builds its controls; before this line the button and field accessors
        // return null.
        window->addSubview(bar);
    }

    void press(const std::shared_ptr<sys::Button>& button) {
        button->sendActions(sys::ControlEvent::TouchUpInside);
        // Lets work that the press has queued finish before the caller looks at the bar.
        loop().runUntilIdle();
    }

    void apply(Event event) {
        switch (event) {
            case Event::Face:
                press(bar->faceButton());
                break;
            case Event::More:
                press(bar->moreButton());
                break;
            case Event::Switch:
                press(bar->styleChangeButton());
                break;
            case Event::TapText:
                // Stands for a tap on the field by giving it focus directly.
                bar->inputTextView()->becomeFirstResponder();
                break;
            case Event::Resign:
                bar->resignFocus();
                break;
        }
        // Longer than the bar's 0.2-second mode animation.
        clock().advance(0.3);
    }

    // Brings a fresh bar into the mode.
    void enter(Mode mode) {
        switch (mode) {
            case Mode::TextIdle:
                break;
            case Mode::Typing:
                apply(Event::TapText);
                break;
            case Mode::Voice:
                apply(Event::Switch);
                break;
            case Mode::EmojiPanel:
                apply(Event::Face);
                break;
            case Mode::MorePanel:
                apply(Event::More);
                break;
        }
        // Inside a helper a failed ASSERT only leaves the helper; the calling test goes on.
        ASSERT_EQ(bar->mode(), mode);
    }

    std::shared_ptr<sys::Window> window;
    std::shared_ptr<DXMessageToolBar> bar;
    // The bar holds its delegate weakly, so this pointer is what keeps the reports alive.
    std::shared_ptr<BarReports> reports = std::make_shared<BarReports>();
};

TEST_F(DXMessageToolBarTest, ModesAndHeightsFollowTheButtons) {
    struct Case {
        Mode from;
        Event event;
        Mode to;
        double height;
    };
    // A 50-point row with the keyboard's height below it.
    const double keyboard = 50 + sys::Keyboard::kHeight;
    // The heights are the row plus what lies below: 50 + 200 = 250 for the emoji panel, 50 + 60 =
    // 110 for the more panel. Resign from Voice stays in Voice because endEditing() leaves the
    // switch selected. The pairs left out are Resign from TextIdle, and TapText from Typing and
    // from Voice.
    const std::vector<Case> cases{
        {Mode::TextIdle, Event::Face, Mode::EmojiPanel, 250},
        {Mode::TextIdle, Event::More, Mode::MorePanel, 110},
        {Mode::TextIdle, Event::Switch, Mode::Voice, 50},
        {Mode::TextIdle, Event::TapText, Mode::Typing, keyboard},
        {Mode::Typing, Event::Face, Mode::EmojiPanel, 250},
        {Mode::Typing, Event::More, Mode::MorePanel, 110},
        {Mode::Typing, Event::Switch, Mode::Voice, 50},
        {Mode::Typing, Event::Resign, Mode::TextIdle, 50},
        {Mode::Voice, Event::Face, Mode::EmojiPanel, 250},
        {Mode::Voice, Event::More, Mode::MorePanel, 110},
        {Mode::Voice, Event::Switch, Mode::Typing, keyboard},
        {Mode::Voice, Event::Resign, Mode::Voice, 50},
        {Mode::EmojiPanel, Event::Face, Mode::Typing, keyboard},
        {Mode::EmojiPanel, Event::More, Mode::MorePanel, 110},
        {Mode::EmojiPanel, Event::Switch, Mode::Voice, 50},
        {Mode::EmojiPanel, Event::TapText, Mode::Typing, keyboard},
        {Mode::EmojiPanel, Event::Resign, Mode::TextIdle, 50},
        {Mode::MorePanel, Event::Face, Mode::EmojiPanel, 250},
        {Mode::MorePanel, Event::More, Mode::Typing, keyboard},
        {Mode::MorePanel, Event::Switch, Mode::Voice, 50},
        {Mode::MorePanel, Event::TapText, Mode::Typing, keyboard},
        {Mode::MorePanel, Event::Resign, Mode::TextIdle, 50},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // A fresh bar and fresh reports for each row, so no selected flag, panel or height carries
        // over from the row before.
        bar->removeFromSuperview();
        bar = sys::View::make<DXMessageToolBar>(sys::Rect{0, 518, 320, 50});
        reports = std::make_shared<BarReports>();
        bar->setDelegate(reports);
        window->addSubview(bar);
        enter(c.from);
        apply(c.event);
        EXPECT_EQ(bar->mode(), c.to);
        EXPECT_EQ(bar->frame().size.height, c.height);
        EXPECT_EQ(bar->frame().maxY(), 568) << "the bar keeps its bottom edge";
        EXPECT_EQ(bar->recordButton()->isHidden(), c.to != Mode::Voice);
        // The list can be empty: going from TextIdle to Voice leaves the height at 50, and an
        // unchanged height is not reported.
        if (!reports->heights.empty()) {
            EXPECT_EQ(reports->heights.back(), c.height);
        }
        // Puts the keyboard down for the next row. The bar recognises a keyboard that comes up by
        // its start at the screen's bottom edge.
        bar->resignFocus();
        window->endEditing(true);
    }
}

TEST_F(DXMessageToolBarTest, ShowingTheSamePanelTwiceReportsNothing) {
    apply(Event::Face);
    const auto reported = reports->heights.size();
    // Clears the flag by hand, so the next press selects the button again and asks for the panel
    // already shown. Without this the press would bring the keyboard back instead.
    bar->faceButton()->setSelected(false);
    apply(Event::Face);
    EXPECT_EQ(reports->heights.size(), reported);
}

TEST_F(DXMessageToolBarTest, TheTextFieldGrowsUpwardsAndShrinksBack) {
    const auto& field = bar->inputTextView();
    ASSERT_TRUE(field->becomeFirstResponder());
    clock().advance(0.3);
    // Measured with the keyboard up, so the differences below come from the text alone.
    const double top = bar->frame().origin.y;
    const double height = bar->frame().size.height;
    // Drops the heights reported while the keyboard came up; the count after the first insertion
    // must be exactly one.
    reports->heights.clear();
    // Spelt with "x" (half the point size), so one more character stays on the same line.
    field->insertText(std::string(60, 'x'));
    EXPECT_GT(bar->frame().size.height, height);
    // The top moves up by exactly what the height gained, which means the bottom edge has not
    // moved.
    EXPECT_EQ(bar->frame().origin.y, top - (bar->frame().size.height - height));
    ASSERT_EQ(reports->heights.size(), 1u);
    field->insertText("x");
    EXPECT_EQ(reports->heights.size(), 1u) << "the same height reports nothing";
    // Enough text to pass the limit. The field's own frame is checked, so this also covers its
    // following the row by its mask.
    field->insertText(std::string(1000, 'x'));
    EXPECT_EQ(field->frame().size.height, DXMessageToolBar::kMaxTextHeight);
    field->setText("");
    // The insertion makes the bar measure again, and one character needs a single line.
    field->insertText("x");
    EXPECT_EQ(bar->frame().size.height, height) << "never below one line";
    // 200 is cut to the fixed maximum of 150, and a frame height of 20 is raised to the row's 50.
    bar->setMaxTextInputViewHeight(200);
    EXPECT_EQ(bar->maxTextInputViewHeight(), 150);
    bar->setFrame({0, 0, 320, 20});
    EXPECT_EQ(bar->frame().size.height, 50);
}

TEST_F(DXMessageToolBarTest, TheReturnKeySendsOnlyToADelegateThatTakesTexts) {
    const auto& field = bar->inputTextView();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("你好");
    // Goes through textViewShouldChangeTextInRange(), as the return key does.
    field->insertText("\n");
    EXPECT_EQ(reports->texts, std::vector<std::string>{"你好"});
    EXPECT_EQ(field->text(), "");

    // The bar asks the delegate on each send, so the change counts at once. The line break is
    // refused even though nothing is sent.
    reports->takesText = false;
    field->insertText("再见");
    field->insertText("\n");
    EXPECT_EQ(field->text(), "再见") << "no line break, nothing sent";
    // Still the one text from the first half.
    EXPECT_EQ(reports->texts.size(), 1u);
}

TEST_F(DXMessageToolBarTest, ATextLongerThanAMessageCarriesStaysAndTheBarSaysSo) {
    const auto& field = bar->inputTextView();
    ASSERT_TRUE(field->becomeFirstResponder());
    // With the byte counts below, 9000 Chinese characters make 27000 bytes and pass, 14000 make
    // 42000 and do not. 3000 control characters are about 27000 and pass, 9000 about 81000 and do
    // not. The same count of 9000 thus goes both ways, which shows that bytes are limited, not
    // characters.
    struct Case {
        const char* character;
        int count;
        bool sent;
    };
    // A control character leaves as U+FFFD in the plain text and as a JSON escape besides:
    // about 9 bytes, where a Chinese character takes 3.
    for (const Case& c : {Case{"汉", 9000, true}, Case{"汉", 14000, false},
                          Case{"\x07", 3000, true}, Case{"\x07", 9000, false}}) {
        std::string text;
        for (int i = 0; i < c.count; ++i) text += c.character;
        // The toast of the case before has gone.
        clock().advance(10);
        // Makes sure that a toast found later belongs to this case.
        ASSERT_EQ(window->findByText(DXMessageToolBar::kTextTooLongToast), nullptr);
        reports->texts.clear();
        // Replaces whatever a refused text left in the field.
        field->setText(text);
        field->insertText("\n");
        loop().runUntilIdle();
        EXPECT_EQ(reports->texts.size(), c.sent ? 1u : 0u) << c.count;
        EXPECT_EQ(field->text(), c.sent ? "" : text) << "a refused text stays to be shortened";
        EXPECT_EQ(window->findByText(DXMessageToolBar::kTextTooLongToast) != nullptr, !c.sent)
            << c.count;
    }
}

TEST_F(DXMessageToolBarTest, ThePanelsDeleteKeyRemovesWholeCharacters) {
    const std::string face = Emoji::allEmoji()[3];
    struct Case {
        std::string before;
        std::string after;
    };
    // One press removes one visible character, whatever its length in bytes: "好" is three bytes,
    // and the thumb with its skin tone is two code points of four bytes each. The empty field
    // checks that nothing is cut from nothing.
    for (const Case& c : {Case{"ab" + face, "ab"}, Case{"ab", "a"}, Case{"好", ""}, Case{"", ""},
                          Case{"a👍🏽", "a"}}) {
        bar->inputTextView()->setText(c.before);
        bar->selectedFacialView(std::nullopt, true);
        EXPECT_EQ(bar->inputTextView()->text(), c.after) << c.before;
    }
    bar->inputTextView()->setText("");
    bar->selectedFacialView(face, false);
    EXPECT_EQ(bar->inputTextView()->text(), face);
    // The text sent is the emoji itself and it arrives in texts. Sending also empties the field,
    // so the second call stops at the empty check.
    bar->sendFace();
    EXPECT_EQ(reports->texts, std::vector<std::string>{face});
    bar->sendFace();
    EXPECT_EQ(reports->texts.size(), 1u) << "an empty field sends nothing";
    EXPECT_TRUE(reports->events.empty()) << "the send key sends text, never a face";
}

TEST_F(DXMessageToolBarTest, TheRecordButtonReportsWhereTheFingerGoes) {
    using E = sys::ControlEvent;
    const auto& button = bar->recordButton();
    // Two paths of one press: the finger leaves and lifts outside, or leaves, comes back and lifts
    // inside. Only where it lifts decides between cancel and finish.
    for (const auto& [events, expected] :
         std::vector<std::pair<std::vector<E>, std::vector<std::string>>>{
             {{E::TouchDown, E::TouchDragExit, E::TouchUpOutside}, {"start", "out", "cancel"}},
             {{E::TouchDown, E::TouchDragExit, E::TouchDragEnter, E::TouchUpInside},
              {"start", "out", "in", "finish"}}}) {
        reports->events.clear();
        for (const E event : events) {
            // The bar does not show the overlay itself, so the test does. Without this the check
            // for a null superview would pass even if the bar removed nothing.
            if (event == E::TouchDown) window->addSubview(bar->recordView());
            button->sendActions(event);
        }
        EXPECT_EQ(reports->events, expected);
        EXPECT_EQ(bar->recordView()->superview(), nullptr);
        EXPECT_FALSE(bar->recordView()->isRecording());
    }
    window->addSubview(bar->recordView());
    button->sendActions(E::TouchDown);
    // Forgets the "start" of this press, so that any entry found later comes from
    // cancelTouchRecord().
    reports->events.clear();
    bar->cancelTouchRecord();
    EXPECT_EQ(bar->recordView()->superview(), nullptr);
    EXPECT_TRUE(reports->events.empty()) << "the delegate is not told";
}

// A press the window ends without a lift is a cancel: nothing is sent and the overlay goes.
TEST_F(DXMessageToolBarTest, APressEndedWithoutALiftCancelsTheRecording) {
    // The record button is hidden outside voice mode, and these presses go through the window to
    // whatever is shown there.
    enter(Mode::Voice);
    auto& touch = sys::EventDispatch::sharedInstance();
    const auto& button = bar->recordButton();
    // The touch is given in the window's coordinates, so the button's centre has to be converted.
    const sys::Point inside = button->convertPoint(button->bounds().center(), nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"the window cancels the finger", [&] { touch.cancelTouchIn(*window); }},
        {"a second touch",
         [&] {
             // A point away from the record button: the new touch ends the first press without a
             // lift on it.
             touch.touchDown(window, {10, 10});
         }},
    };
    for (const auto& [how, end] : endings) {
        SCOPED_TRACE(how);
        reports->events.clear();
        touch.touchDown(window, inside);
        // Proves that the touch really hit the button before the ending is tried.
        ASSERT_EQ(reports->events, std::vector<std::string>{"start"});
        window->addSubview(bar->recordView());
        end();
        // The late lift must add nothing: the list is compared whole, so a second "cancel" or a
        // "finish" would fail the test.
        touch.touchUp();
        EXPECT_EQ(reports->events, (std::vector<std::string>{"start", "cancel"}));
        EXPECT_EQ(bar->recordView()->superview(), nullptr);
        EXPECT_FALSE(bar->recordView()->isRecording());
    }
}

TEST_F(DXMessageToolBarTest, TheMorePanelOffersWhatTheSignedInRoleMayDo) {
    struct Case {
        std::int64_t gender;
        std::vector<std::string> titles;
        std::vector<std::string> reported;
    };
    // The photo entry is there in every case. Gender 1 adds the award entry, 0 the quick reply,
    // and -1 adds nothing.
    for (const Case& c :
         {Case{1, {"照片", "红包"}, {"photo", "award"}},
          Case{0, {"照片", "快捷回复"}, {"photo", "fastReply"}}, Case{-1, {"照片"}, {"photo"}}}) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string("7"));
        user->setGender(c.gender);
        UserCenter::sharedInstance().saveCurrentUser(user);
        // The fixture's bar was built before these users were saved, so each case builds its own
        // bar after saving one.
        auto fresh = sys::View::make<DXMessageToolBar>(sys::Rect{0, 518, 320, 50});
        fresh->setDelegate(reports);
        window->addSubview(fresh);
        std::vector<std::string> titles;
        for (const auto& entry : fresh->moreView()->entries()) titles.push_back(entry.title);
        EXPECT_EQ(titles, c.titles);
        reports->events.clear();
        for (const auto& entry : fresh->moreView()->entries()) {
            // A cell is found by its entry's action name.
            const auto cell = fresh->moreView()->findByIdentifier(entry.action);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->frame().size.width, 60);
            // The press goes from the cell to the panel, from there to the bar as the panel's
            // delegate, and on to reports.
            cell->findFirst<sys::Button>()->sendActions(sys::ControlEvent::TouchUpInside);
        }
        EXPECT_EQ(reports->events, c.reported);
        // Leaves the window without this bar before the next user is tried.
        fresh->removeFromSuperview();
    }
}

// What the more panel tells a delegate of its own.
struct PanelReports : DXChatBarMoreViewDelegate {
    std::vector<std::string> actions;
    void moreViewTakePicAction(DXChatBarMoreView&) override { actions.push_back("takePic"); }
    void moreViewLocationAction(DXChatBarMoreView&) override { actions.push_back("location"); }
    void moreViewAudioCallAction(DXChatBarMoreView&) override { actions.push_back("audioCall"); }
    void moreViewVideoCallAction(DXChatBarMoreView&) override { actions.push_back("videoCall"); }
};

TEST_F(DXMessageToolBarTest, ThePanelsCameraPlaceAndCallActionsReachOnlyAPanelDelegate) {
    const auto& panel = bar->moreView();
    // Calls the panel's methods directly, since no entry leads to them.
    auto act = [&] {
        panel->takePicAction();
        panel->locationAction();
        panel->takeAudioCallAction();
        panel->takeVideoCallAction();
    };
    // At this point the bar itself is the panel's delegate.
    act();
    EXPECT_TRUE(reports->events.empty()) << "the bar forwards none of them";
    for (const auto& entry : panel->entries()) {
        EXPECT_TRUE(entry.action == "photoAction" || entry.action == "fastReplyAction" ||
                    entry.action == "sendAwardAction")
            << "no entry is bound to them: " << entry.action;
    }
    // These accessors give null even for photo, award and quick reply, whose entries are reached
    // through their cells instead.
    for (const auto& button :
         {panel->photoButton(), panel->takePicButton(), panel->locationButton(),
          panel->videoButton(), panel->audioCallButton(), panel->videoCallButton(),
          panel->sendAwardButton(), panel->fastReplyButton()}) {
        EXPECT_FALSE(button);
    }

    const auto own = std::make_shared<PanelReports>();
    // Takes the bar's place as the panel's delegate, so the same four calls are now recorded, in
    // the order made.
    panel->setDelegate(own);
    act();
    EXPECT_EQ(own->actions,
              (std::vector<std::string>{"takePic", "location", "audioCall", "videoCall"}));
    // The count stays at four after another round of calls, and the calls must not fail either.
    panel->setDelegate(std::weak_ptr<DXChatBarMoreViewDelegate>());
    act();
    EXPECT_EQ(own->actions.size(), 4u) << "without a delegate nothing happens";
}

TEST_F(DXMessageToolBarTest, ALongPlaceholderIsCut) {
    const auto& field = bar->inputTextView();
    // The text set in setupSubviews() is short enough to stay whole.
    EXPECT_EQ(field->placeHolder(), "回复");
    field->setPlaceHolder(std::string(40, 'x'));
    // Of 40 characters the first 25 are kept and three dots are added, 28 in all.
    EXPECT_EQ(field->placeHolder(), std::string(25, 'x') + "...");
    EXPECT_FALSE(field->placeHolderLabel()->isHidden());
    // Setting the text from code, without typing, is enough to hide the label.
    field->setText("a");
    EXPECT_TRUE(field->placeHolderLabel()->isHidden());
}

}  // namespace
