/*
 * Drives the choice sheet as a user would, in a window with a root navigator, and checks its
 * slots, ticks, confirm button, profile opening and closing by touch. Each test starts with an
 * empty sheet already shown. The helpers let pending work finish and lay out the grid before
 * reading cells, because a change of data reaches the cells through a reload. The chosen goddess
 * is read from a recording delegate.
 */
#include "summon/GoddessSelectView.h"

#include <gtest/gtest.h>

#include "homes/GoddessProfileVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Label.h"
#include "summon/GoddessSelectedCell.h"
#include "summon/GoddessSelectedModel.h"
#include "summon/SummonTest.h"

namespace {

// Records the uid of each reported goddess in order, so a test can detect a missing report as well
// as a repeated one.
struct Choices : GoddessSelectedViewDelegate {
    std::vector<std::string> chosen;
    void goddessSelectedWithGoddess(const std::shared_ptr<GoddessSelectedModel>& goddess) override {
        chosen.push_back(goddess->userID());
    }
};

std::shared_ptr<GoddessSelectedModel> goddess(const std::string& uid) {
    auto model = std::make_shared<GoddessSelectedModel>();
    // The model is filled through its own parser, as from a service answer. The uid "2001" gives
    // the nickname "女神2001" and the tcbid "t2001".
    model->parseData(TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
        {{"uid", uid}, {"nickname", "女神" + uid}, {"avatar", ""}, {"tcbid", "t" + uid}})));
    return model;
}

class GoddessSelectViewTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        const sys::Rect screen = window()->bounds();
        // Starts one screen height down, just below the visible area, which is where the sheet
        // rests while hidden.
        sheet = GoddessSelectView::create({0, screen.height(), screen.width(), screen.height()});
        window()->addSubview(sheet);
        // The sheet holds its delegate weakly, so the fixture's choices member is what keeps the
        // recorder alive.
        sheet->setDelegate(choices);
        // Shown without animation so that the tests need not advance the clock.
        sheet->viewShow(true, false);
        loop().runUntilIdle();
    }
    // The cells the grid shows, in slot order.
    std::vector<std::shared_ptr<GoddessSelectedCell>> cells() {
        // Pending work runs first and the layout is forced afterwards, so the cells read below
        // match the latest data.
        loop().runUntilIdle();
        const auto grid = sheet->collectionView()->collectionView();
        grid->layoutIfNeeded();
        std::vector<std::shared_ptr<GoddessSelectedCell>> shown;
        for (std::int64_t i = 0; i < grid->numberOfItemsInSection(0); ++i) {
            shown.push_back(std::dynamic_pointer_cast<GoddessSelectedCell>(
                grid->cellForItemAtIndexPath(sys::IndexPath::forItem(i, 0))));
        }
        return shown;
    }
    std::vector<std::string> names() {
        std::vector<std::string> texts;
        for (const auto& cell : cells()) texts.push_back(cell ? cell->name()->text() : "<none>");
        return texts;
    }
    // Fetches the cells anew for each tick, because an earlier tick may have reloaded the grid and
    // put another cell in the slot. Both lookups finish before the click takes effect.
    void tick(std::size_t slot) { cells()[slot]->onClickSel(*cells()[slot]->selButton()); }
    std::vector<bool> ticked() const {
        std::vector<bool> marks;
        // Reads the models and not the buttons' pictures, since confirming depends on the models.
        for (const auto& model : sheet->dataArray()) marks.push_back(model->isSelected());
        return marks;
    }

    std::shared_ptr<GoddessSelectView> sheet;
    std::shared_ptr<Choices> choices = std::make_shared<Choices>();
};

TEST_F(GoddessSelectViewTest, SixSlotsShowTheAnswersFirstThenWaitingSlots) {
    const std::string waiting = GoddessSelectedCell::kWaitingText;
    EXPECT_EQ(names(), std::vector<std::string>(6, waiting));
    EXPECT_EQ(sheet->goddessNumber()->text(), "0");
    for (const auto& cell : cells()) EXPECT_TRUE(cell->selButton()->isHidden());

    // Two goddesses set together and a third added afterwards must fill slots 0 to 2 in that
    // order, leaving 3 to 5 waiting.
    sheet->setDataArray({goddess("2001"), goddess("2002")});
    sheet->addNewGoddess(goddess("2003"));
    EXPECT_EQ(names(), (std::vector<std::string>{"女神2001", "女神2002", "女神2003", waiting,
                                                 waiting, waiting}));
    EXPECT_EQ(sheet->goddessNumber()->text(), "3");
    EXPECT_FALSE(cells()[0]->selButton()->isHidden());
    EXPECT_TRUE(cells()[3]->selButton()->isHidden());

    // Emptying the data must also clear cells that showed a goddess before.
    sheet->setDataArray({});
    EXPECT_EQ(names(), std::vector<std::string>(6, waiting));
}

TEST_F(GoddessSelectViewTest, AtMostOneGoddessIsTickedAndOnlyATickedOneIsConfirmed) {
    sheet->setDataArray({goddess("2001"), goddess("2002"), goddess("2003")});
    // Nothing is ticked yet, so this press must bring the message and leave the sheet open.
    sheet->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_TRUE(shows(GoddessSelectView::kNoChoiceMessage));
    EXPECT_TRUE(sheet->isShown());

    tick(0);
    // The second tick has to take the first one away, giving false, true, false.
    tick(1);
    EXPECT_EQ(ticked(), (std::vector<bool>{false, true, false}));
    // Ticking the same goddess again removes her tick and leaves no one chosen.
    tick(1);
    EXPECT_EQ(ticked(), (std::vector<bool>{false, false, false}));
    tick(2);
    sheet->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // A single entry also proves that the earlier press without a tick reported no one.
    EXPECT_EQ(choices->chosen, (std::vector<std::string>{"2003"}));
    EXPECT_FALSE(sheet->isShown());
}

TEST_F(GoddessSelectViewTest, TheConfirmButtonCountsDown) {
    // The values cover zero and a time above a minute, which stays in seconds: 179 is not split
    // into minutes.
    for (const auto& [seconds, title] :
         {std::pair{7, "确定（7s）"}, {0, "确定（0s）"}, {179, "确定（179s）"}}) {
        sheet->setInvalidTime(seconds);
        EXPECT_EQ(sheet->confirmButton()->titleLabel()->text(), title);
        EXPECT_EQ(sheet->confirmButton()->title(sys::ControlState::Highlighted), title);
    }
}

TEST_F(GoddessSelectViewTest, TappingAGoddessOpensHerProfileAndTheSheetGoesAtOnce) {
    sheet->setDataArray({goddess("2001")});
    const auto grid = sheet->collectionView()->collectionView();
    // Called for its effect alone: it lays out the grid so that the cells tapped below exist.
    cells();
    // With one goddess in slot 0, slot 3 is a waiting slot.
    sys::EventDispatch::sharedInstance().tap(
        grid->cellForItemAtIndexPath(sys::IndexPath::forItem(3, 0)));
    EXPECT_TRUE(sheet->isShown()) << "an empty slot does nothing";
    EXPECT_EQ(navigator->viewControllers().size(), 1u);

    sys::EventDispatch::sharedInstance().tap(
        grid->cellForItemAtIndexPath(sys::IndexPath::forItem(0, 0)));
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->viewControllers().back());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), "2001");
    EXPECT_FALSE(sheet->isShown());
    // Neither the clock nor the loop has moved since the tap, so the resting position shows that
    // the sheet was hidden without animation.
    EXPECT_EQ(sheet->frame().y(), window()->bounds().height()) << "no slide";
}

TEST_F(GoddessSelectViewTest, ATouchInsideTheCardKeepsTheSheet) {
    sys::Touch touch;
    // The card takes up the bottom 330 points. On a screen 568 high it would begin at 238, so y =
    // 500 lies on it and y = 100 on the dimmed part above.
    touch.windowLocation = {160, 500};
    sheet->touchesEnded({touch});
    EXPECT_TRUE(sheet->isShown());
    touch.windowLocation = {160, 100};
    sheet->touchesEnded({touch});
    EXPECT_FALSE(sheet->isShown());
    // The clock has not been advanced, so the dimming must go at the start of the hiding slide,
    // not at its end.
    EXPECT_TRUE(sheet->alphaView()->isHidden());
}

}  // namespace
