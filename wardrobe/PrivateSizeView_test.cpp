/*
 * Drives the size panel in a test window against a fake service: replies to its load and save
 * paths are set in advance, control events go to its sliders, chips and button, and the tests
 * check what it shows, what it sent and what its completion heard. The fixture sets a successful
 * save before a test body runs, so a body that expects one need not set it. Requests move on when
 * the loop is settled, slides when the test clock advances, so a panel can be seen that has
 * answered but not yet left. Holding a path keeps its request pending between sending and reply.
 */
#include "wardrobe/PrivateSizeView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "ui/AHKSlider.h"
#include "ui/FormTextView.h"
#include "wardrobe/WardrobeTest.h"

namespace {

// Mixes the forms the panel has to read: the height is a number with a half, the age is text below
// the slider's range, the weight is absent, and the price ids are numbers except for the last,
// which is text.
constexpr const char* kReply =
    R"({"errCode":200,"data":{"height":175.5,"age":"1960","price_id":2,)"
    R"("price_type":[{"id":1,"name":"200以下"},{"id":2,"name":"200-500"},{"id":"3","name":"500以上"}]}})";

class PrivateSizeViewTest : public WardrobeTest {
protected:
    void SetUp() override {
        WardrobeTest::SetUp();
        service.reply("GET", PrivateSizeView::kSavePath, R"({"errCode":200,"data":{}})");
    }
    // Opens the panel, moves the height to 190 while the load is held, then lets the load (180,
    // 75, 1990) in.
    std::shared_ptr<PrivateSizeView> openWithALateLoadAfterMovingTheHeight() {
        service.reply("GET", PrivateSizeView::kLoadPath,
                      R"({"errCode":200,"data":{"height":"180","weight":"75","age":"1990"}})");
        service.hold("GET", PrivateSizeView::kLoadPath);
        auto panel = open<PrivateSizeView>();
        // Waits until the load has reached the service, so that the slider moves between the
        // request and its reply.
        EXPECT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", PrivateSizeView::kLoadPath) == 1; }));
        drag(*panel->heightSlider(), 190);
        EXPECT_EQ(panel->height(), "190");
        service.release("GET", PrivateSizeView::kLoadPath);
        settle();
        return panel;
    }
    // Plays a finger's drag by hand: the value is set between TouchDown and TouchUpInside, and
    // ValueChanged is sent after it so that the handlers run with the new value in place.
    static void drag(AHKSlider& slider, double value) {
        slider.sendActions(sys::ControlEvent::TouchDown);
        slider.setValue(value);
        slider.sendActions(sys::ControlEvent::ValueChanged);
        slider.sendActions(sys::ControlEvent::TouchUpInside);
    }
};

TEST_F(PrivateSizeViewTest, TheManSavesWhatHeSeesAndThePanelLeavesAfterItsSlide) {
    signIn(1);
    service.reply("GET", PrivateSizeView::kLoadPath, kReply);
    const auto panel = open<PrivateSizeView>();
    EXPECT_EQ(panel->height(), "170") << "the middle until the reply is in";
    settle();
    EXPECT_EQ(sent("GET", PrivateSizeView::kLoadPath, "uid"), kManID);
    // 175.5 rounds up, 1960 is raised to the slider's 1970, a missing weight shows its minimum.
    EXPECT_EQ(panel->height(), "176");
    EXPECT_EQ(panel->heightLabel()->text(), "176");
    EXPECT_EQ(panel->age(), "1970");
    EXPECT_EQ(panel->weight(), "50");
    ASSERT_EQ(panel->priceChips().size(), 3u);
    EXPECT_EQ(panel->priceChips()[0]->tagID(), "1") << "numeric ids read as decimal text";
    EXPECT_TRUE(panel->priceChips()[1]->isSel());
    EXPECT_EQ(panel->priceID(), "2");
    // The second chip's left edge lies one chip width plus 15 points from its parent's left edge.
    EXPECT_DOUBLE_EQ(panel->priceChips()[1]->frame().x(),
                     panel->priceChips()[1]->frame().width() + 15);

    // The selection moves from the chip the reply chose (id 2) to the tapped one (id 3), so the
    // old chip must lose its mark.
    panel->priceChips()[2]->touchesEnded({});
    EXPECT_EQ(panel->priceID(), "3");
    EXPECT_FALSE(panel->priceChips()[1]->isSel());
    // A half on purpose: 72.5 rounds away from zero, so 73 is saved.
    drag(*panel->weightSlider(), 72.5);
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(panel->confirmButton()->isEnabled()) << "no second save while one runs";
    settle();
    const auto save = service.requests("GET", PrivateSizeView::kSavePath).at(0);
    EXPECT_EQ(save.queryValue("uid"), kManID);
    EXPECT_EQ(save.queryValue("height"), "176");
    EXPECT_EQ(save.queryValue("weight"), "73");
    EXPECT_EQ(save.queryValue("age"), "1970");
    // The chosen id is sent under "price_type", although the load names it "price_id" and uses
    // "price_type" for the list of choices.
    EXPECT_EQ(save.queryValue("price_type"), "3");
    EXPECT_EQ(save.queryValue("goddess_uid"), kGoddessID);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].cancelled);
    // The completion gets the three sizes as the rounded texts that were sent; the price is not
    // part of it.
    EXPECT_EQ(answers[0].result,
              sys::Value::dictionary({{"age", "1970"}, {"weight", "73"}, {"height", "176"}}));
    // Looks at both sides of the slide's end: 0.01 before it the panel is still on the window, and
    // 0.02 later, 0.01 past the end, it has gone.
    clock().advance(PrivateSizeView::kSlideDuration - 0.01);
    EXPECT_TRUE(onWindow(panel));
    clock().advance(0.02);
    EXPECT_FALSE(onWindow(panel));
}

TEST_F(PrivateSizeViewTest, AGoddessOnlyLooksAndCloses) {
    signIn(0);
    service.reply("GET", PrivateSizeView::kLoadPath, kReply);
    const auto panel = open<PrivateSizeView>();
    settle();
    EXPECT_EQ(panel->title()->text(), "他的三围");
    EXPECT_EQ(panel->confirmButton()->title(), "关闭");
    EXPECT_EQ(panel->height(), "176");
    // For a goddess the same button closes without a request. The answer is there before the loop
    // or the clock moves on, so the completion does not wait for the slide.
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);
    EXPECT_TRUE(answers[0].result.isNone());
    clock().advance(PrivateSizeView::kSlideDuration);
    EXPECT_FALSE(onWindow(panel));
    EXPECT_TRUE(service.requests("GET", PrivateSizeView::kSavePath).empty());
}

// The reply says 180, but he has already moved the height to 190, which stays. The weight he did
// not touch still takes the loaded 75, so the choice is made slider by slider. The reply also has
// no price list, which leaves no price to save.
TEST_F(PrivateSizeViewTest, ALateLoadLeavesTheSlidersHeMovedAndNoPriceAsksForOne) {
    signIn(1);
    const auto panel = openWithALateLoadAfterMovingTheHeight();
    EXPECT_EQ(panel->height(), "190");
    EXPECT_EQ(panel->heightSlider()->value(), 190);
    EXPECT_EQ(panel->weight(), "75");
    EXPECT_TRUE(panel->priceChips().empty());

    // Without a price the confirm stops at a toast: nothing is sent, and the completion stays
    // silent because the panel remains open.
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts(), std::vector<std::string>{PrivateSizeView::kNoPriceMessage});
    EXPECT_TRUE(service.requests("GET", PrivateSizeView::kSavePath).empty());
    EXPECT_TRUE(answers.empty());
}

// The goddess only looks: whatever she moved, the load shows what the man saved.
TEST_F(PrivateSizeViewTest, ALateLoadShowsTheGoddessHisSavedSizes) {
    signIn(0);
    const auto panel = openWithALateLoadAfterMovingTheHeight();
    // The reply has to replace her 190 in the value, the label and the slider's position alike.
    EXPECT_EQ(panel->height(), "180");
    EXPECT_EQ(panel->heightLabel()->text(), "180");
    EXPECT_EQ(panel->heightSlider()->value(), 180);
    EXPECT_EQ(panel->weight(), "75");
}

TEST_F(PrivateSizeViewTest, TheBubbleFollowsTheThumbInWholeSteps) {
    signIn(1);
    // A failed load shows the service's message as a toast; the sliders remain usable, as the
    // drags below show.
    service.reply("GET", PrivateSizeView::kLoadPath, R"({"errCode":500,"errMsg":"服务器忙"})");
    const auto panel = open<PrivateSizeView>();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器忙"});
    EXPECT_TRUE(panel->headerView()->isHidden());
    struct Case {
        AHKSlider* slider;
        double low, high, shift;
    };
    // The shift is the bubble's travel in points between the two ends: 120 over 60 cm is 2 points
    // per centimetre, and 150 over 30 years is 5 points per year.
    for (const Case& c : {Case{panel->heightSlider().get(), 140, 200, 120},
                          Case{panel->ageSlider().get(), 1970, 2000, 150}}) {
        c.slider->sendActions(sys::ControlEvent::TouchDown);
        EXPECT_FALSE(panel->headerView()->isHidden());
        c.slider->setValue(c.low);
        c.slider->sendActions(sys::ControlEvent::ValueChanged);
        const double left = panel->headerView()->frame().x();
        c.slider->setValue(c.high);
        c.slider->sendActions(sys::ControlEvent::ValueChanged);
        EXPECT_EQ(panel->headerView()->frame().x() - left, c.shift);
        // The bubble's bottom edge sits on the top edge of the slider being touched, so the one
        // bubble changes height between the two cases.
        EXPECT_EQ(panel->headerView()->frame().maxY(), c.slider->frame().minY());
        // A finger lifted outside the slider must hide the bubble too; the drag helper covers just
        // the lift inside.
        c.slider->sendActions(sys::ControlEvent::TouchUpOutside);
        EXPECT_TRUE(panel->headerView()->isHidden());
    }
}

TEST_F(PrivateSizeViewTest, OnlyATouchOutsideTheSheetCloses) {
    signIn(1);
    service.reply("GET", PrivateSizeView::kLoadPath, kReply);
    const auto panel = open<PrivateSizeView>(/*goddess=*/"");
    settle();
    // Lets the time of the opening slide pass before the sheet's frame is read and touched.
    clock().advance(PrivateSizeView::kSlideDuration);
    auto& events = sys::EventDispatch::sharedInstance();
    const sys::Rect sheet = panel->animationView()->frame();
    // Five points below the sheet's top edge is still inside it, so this touch must not close the
    // panel; 40 points above the edge, further down, is outside.
    events.touchDown(window(), {sheet.midX(), sheet.minY() + 5});
    events.touchUp({sheet.midX(), sheet.minY() + 5});
    EXPECT_TRUE(answers.empty());
    events.touchDown(window(), {sheet.midX(), sheet.minY() - 40});
    events.touchUp({sheet.midX(), sheet.minY() - 40});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].cancelled);

    // Opened from his own strip (no goddess), a save names none.
    const auto again = open<PrivateSizeView>("");
    settle();
    // kReply brings a chosen price (id 2), so the confirm reaches the save without a tap on a
    // chip.
    again->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_FALSE(sent("GET", PrivateSizeView::kSavePath, "goddess_uid"));
}

// Closed by a touch outside while the save is on its way, the panel hears the save's answer:
// taken, the chat gets what was sent (not what the sliders show by then); refused, it closed
// without a save.
TEST_F(PrivateSizeViewTest, ATouchOutsideDuringTheSaveLeavesTheAnswerToTheSave) {
    signIn(1);
    service.reply("GET", PrivateSizeView::kLoadPath, kReply);
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        // The fixture's list of answers grows over both rounds, so it is emptied for the size
        // checks to hold in the second one.
        answers.clear();
        service.reply(
            "GET", PrivateSizeView::kSavePath,
            taken ? R"({"errCode":200,"data":{}})" : R"({"errCode":500,"errMsg":"保存失败"})");
        service.hold("GET", PrivateSizeView::kSavePath);
        const auto panel = open<PrivateSizeView>();
        settle();
        clock().advance(PrivateSizeView::kSlideDuration);
        panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
        // The save has to be under way before the slider and the touch outside; a touch before it
        // would simply cancel.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.waiting("GET", PrivateSizeView::kSavePath) == 1; }));
        // Moves the height after 176 was sent. The answer below must still say 176, which shows
        // that the sent values are kept apart from the sliders.
        drag(*panel->heightSlider(), 190);
        const sys::Rect sheet = panel->animationView()->frame();
        tapAt({sheet.midX(), sheet.minY() - 40});
        EXPECT_TRUE(answers.empty()) << "the save decides";
        // The panel leaves the window on time although its save is still pending; the completion
        // is called later, when the reply is let in.
        clock().advance(PrivateSizeView::kSlideDuration);
        EXPECT_FALSE(onWindow(panel));

        service.release("GET", PrivateSizeView::kSavePath);
        settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].cancelled, !taken);
        // The weight of 50 is the slider's minimum, shown because kReply has none. A refused save
        // gives an empty value together with the cancelled flag.
        EXPECT_EQ(
            answers[0].result,
            taken ? sys::Value::dictionary({{"age", "1970"}, {"weight", "50"}, {"height", "176"}})
                  : sys::Value());
    }
}

TEST_F(PrivateSizeViewTest, AFailedSaveKeepsThePanelOpenAndTheButtonUsable) {
    signIn(1);
    service.reply("GET", PrivateSizeView::kLoadPath, kReply);
    service.reply("GET", PrivateSizeView::kSavePath, R"({"errCode":500,"errMsg":"保存失败"})");
    const auto panel = open<PrivateSizeView>();
    settle();
    panel->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
    // The button was disabled when the save began, so the failure has to enable it again for a
    // second try.
    EXPECT_TRUE(panel->confirmButton()->isEnabled());
    EXPECT_TRUE(answers.empty());
    // Gives the clock a full second, then checks that the panel still stands and the chosen price
    // is kept.
    clock().advance(1);
    EXPECT_TRUE(onWindow(panel));
    EXPECT_EQ(panel->priceID(), "2");
}

}  // namespace
