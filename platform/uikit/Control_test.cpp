/*
 * Tests controls through simulated touches: action dispatch, button looks, value changes, slider
 * geometry, precedence over gestures, and animation. Most tests put a control under a root view,
 * send touches in root coordinates through the shared EventDispatch and compare the value with the
 * number of ValueChanged events. Touch sequences run down, move, up, and the dispatcher remembers
 * the touched view between them. Time passes only when a test advances the clock.
 */
#include "platform/uikit/Control.h"

#include <gtest/gtest.h>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PageControl.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// The root sits at the origin, so a control's frame can be read directly as touch coordinates.
class ControlTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        root = View::make<View>(Rect{0, 0, 320, 568});
    }
    EventDispatch& events() { return EventDispatch::sharedInstance(); }
    // Counts ValueChanged events of a control.
    int& countChanges(Control& control) {
        // Registered without an owner, so it lasts as long as the control. It captures the
        // fixture, which outlives the controls made inside a test.
        control.addAction(ControlEvent::ValueChanged, [this](Control&) { ++changes; });
        return changes;
    }

    std::shared_ptr<View> root;
    // One total for every control that was passed to countChanges, never reset within a test;
    // expected values are running sums.
    int changes = 0;
};

TEST_F(ControlTest, ActionsRunForTheirEventsWhileTheirOwnerLives) {
    auto button = View::make<Button>();
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> log;
    // The action holds the owner weakly, so the reset further down really destroys it.
    button->addTarget(owner, ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside,
                      [&](Control&) { log.push_back("owned"); });
    button->addAction(ControlEvent::TouchDown, [&](Control&) { log.push_back("down"); });
    button->sendActions(ControlEvent::TouchUpOutside);
    button->sendActions(ControlEvent::TouchDown);
    // Matches neither registration, so nothing is logged.
    button->sendActions(ControlEvent::ValueChanged);
    owner.reset();
    // The event matches, but the owner is gone, so the action must not run.
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"owned", "down"}));
    EXPECT_FALSE(button->hasActions(ControlEvent::TouchUpInside));
}

TEST_F(ControlTest, ButtonLooksFallBackToNormalAndFollowTheState) {
    auto button = View::make<Button>(Rect{0, 0, 200, 40});
    button->setTitle("关注");
    button->setTitle("已关注", ControlState::Selected);
    button->setTitleColor(Color::black());
    auto icon = Image::blank({20, 20});
    button->setImage(icon, ControlState::Highlighted);
    // The icon is set for Highlighted only, so in the normal state there is no image to fall back
    // to.
    EXPECT_EQ(button->currentTitle(), "关注");
    EXPECT_EQ(button->currentImage(), nullptr);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "已关注");
    EXPECT_EQ(button->titleLabel()->text(), "已关注");
    EXPECT_EQ(button->currentTitleColor(), Color::black());  // from Normal
    button->setSelected(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), icon);
    // The search covers the root's subtree, so the button isn't found before it is added.
    // Afterwards the button itself is returned, not its inner label.
    EXPECT_EQ(root->findByText("关注"), nullptr);
    root->addSubview(button);
    EXPECT_EQ(root->findByText("关注"), button);

    // Image and title centred as a group; the title inset moves only the title.
    button->titleLabel()->setFont(Font::system(10));
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->layoutIfNeeded();
    // Image (20) and title (20) form a 40-point group, centred in 200 at x = 80. Vertically, (40 -
    // 20) / 2 = 10.
    EXPECT_EQ(button->imageView()->frame(), (Rect{80, 10, 20, 20}));
    // The title would start at 100; the left inset of 10 moves it to 110 and leaves 10 of its 20
    // points.
    EXPECT_EQ(button->titleLabel()->frame(), (Rect{110, 14, 10, 12}));
    // The preferred size is the image plus the full title, without the inset.
    EXPECT_EQ(button->sizeThatFits({}), (Size{40, 20}));
}

TEST_F(ControlTest, TapsChangeValuesAndSettersDoNot) {
    auto toggle = View::make<Switch>(Rect{10, 10, 0, 0});
    auto segments = View::make<SegmentedControl>(std::vector<std::string>{"男", "女", "全部"});
    segments->setFrame({0, 100, 300, 29});
    auto pages = View::make<PageControl>(Rect{0, 200, 320, 37});
    pages->setNumberOfPages(3);
    for (const ViewPtr& v : std::vector<ViewPtr>{toggle, segments, pages}) {
        root->addSubview(v);
        countChanges(static_cast<Control&>(*v));
    }

    // The switch was created with an empty size and takes its fixed one.
    EXPECT_EQ(toggle->frame().size, Switch::kSize);
    events().tap(toggle);
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false, true);
    // Just the tap is counted; setOn from code stays silent.
    EXPECT_EQ(changes, 1);

    // Each segment is 300 / 3 = 100 points wide, so x = 250 falls in the one with index 2.
    events().touchDown(root, {250, 110});  // the third segment
    events().touchUp();
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    EXPECT_EQ(segments->displayText(), "全部");
    events().touchDown(root, {250, 110});  // again: no change
    events().touchUp();
    segments->setSelectedSegmentIndex(7);  // out of range: none
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // One from the switch and one from the segments: the repeated tap and the out-of-range setting
    // add nothing.
    EXPECT_EQ(changes, 2);

    events().touchDown(root, {300, 210});  // right of the current dot
    events().touchUp();
    events().touchDown(root, {300, 210});
    events().touchUp();
    events().touchDown(root, {300, 210});  // already on the last page
    events().touchUp();
    EXPECT_EQ(pages->currentPage(), 2);
    // Two taps move from page 0 to 2; the third can't go further and isn't counted.
    EXPECT_EQ(changes, 4);
    pages->setNumberOfPages(1);
    // The current page is pulled back into the new range.
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_TRUE(pages->showsDots());
    pages->setHidesForSinglePage(true);
    EXPECT_FALSE(pages->showsDots());
}

TEST_F(ControlTest, SliderFollowsItsThumbContinuouslyOrOnceAtTheEnd) {
    auto slider = View::make<Slider>(Rect{0, 0, 231, 31});  // the thumb travels x 15.5..215.5
    slider->setMaximumValue(10);
    root->addSubview(slider);
    countChanges(*slider);

    // Tracking is refused at the start because the thumb is at 15.5, so the moves that follow have
    // no effect either.
    events().touchDown(root, {115.5, 15});  // on the track, away from the thumb: ignored
    events().touchMove({215.5, 15});
    events().touchUp();
    EXPECT_EQ(slider->value(), 0);

    events().touchDown(root, {15.5, 15});
    // The thumb travels 200 points for values 0 to 10, so 115.5 is halfway and gives 5.
    events().touchMove({115.5, 15});
    // Far outside the control the drag still counts, with the value held at the maximum.
    events().touchMove({400, 15});
    events().touchUp();
    EXPECT_EQ(slider->value(), 10);
    // One event for each of the two moves, none for lifting the finger.
    EXPECT_EQ(changes, 2);

    slider->setContinuous(false);
    events().touchDown(root, {215.5, 15});
    events().touchMove({165.5, 15});
    events().touchMove({115.5, 15});
    events().touchUp();
    EXPECT_EQ(slider->value(), 5);
    // Two moves, but a single event when the touch ends, which makes 3 in total.
    EXPECT_EQ(changes, 3);
}

TEST_F(ControlTest, ASliderSubclassDecidesWhereItsTrackRuns) {
    // A track 6 points high that ends 20 points inside each edge.
    class InsetSlider : public Slider {
    public:
        using Slider::Slider;
        Rect trackRectForBounds(Rect b) const override {
            return {b.x() + 20, b.y() + (b.height() - 6) / 2, b.width() - 40, 6};
        }
    };
    const auto plain = View::make<Slider>(Rect{0, 0, 231, 31});
    // The default track is 2 points high, centred at (31 - 2) / 2 = 14.5, and runs the full width.
    EXPECT_EQ(plain->trackRectForBounds(plain->bounds()), (Rect{0, 14.5, 231, 2}));
    EXPECT_EQ(plain->thumbRect().x(), 0);

    auto inset = View::make<InsetSlider>(Rect{0, 0, 231, 31});
    inset->setMaximumValue(10);
    root->addSubview(inset);
    // The thumb follows the overridden track and starts at its left end, not at the edge of the
    // bounds.
    EXPECT_EQ(inset->thumbRect(), (Rect{20, 0, 31, 31}));
    // The thumb's centre travels x 35.5..195.5 along the shorter track.
    events().touchDown(root, {35.5, 15});
    // The midpoint of 35.5 and 195.5, hence the value 5.
    events().touchMove({115.5, 15});
    events().touchUp();
    EXPECT_EQ(inset->value(), 5);
    inset->setValue(10);
    // The thumb's right edge stops at the track's end: 231 - 20 = 211.
    EXPECT_EQ(inset->thumbRect().maxX(), 211);
}

// Unlike ValueChanged, the property's observers also hear settings made by code.
TEST_F(ControlTest, ThePageControlsCurrentPageTellsItsObserversOfEverySetting) {
    auto pages = View::make<PageControl>(Rect{0, 200, 320, 37});
    pages->setNumberOfPages(3);
    root->addSubview(pages);
    std::vector<std::pair<std::int64_t, std::int64_t>> heard;
    pages->currentPageProperty().addObserver(
        root, [&](std::int64_t before, std::int64_t after) { heard.emplace_back(before, after); });

    pages->setCurrentPage(1);
    pages->setCurrentPage(1);              // the same page is told too
    events().touchDown(root, {300, 210});  // right of the current dot: the next page
    events().touchUp();
    pages->setNumberOfPages(5);  // the page stays: nothing to tell
    // With two pages the last index is 1, so page 2 moves to 1 and observers hear that.
    pages->setNumberOfPages(2);  // the page must move back
    EXPECT_EQ(heard,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {1, 1}, {1, 2}, {2, 1}}));
    EXPECT_EQ(pages->currentPage(), 1);
}

TEST_F(ControlTest, RangeSliderKeepsItsHandlesApart) {
    auto range = View::make<RangeSlider>(Rect{0, 0, 231, 31});
    range->setMaximumValue(100);
    range->setUpperValue(100);
    // Every case below must end with the handles at least this far apart.
    range->setMinimumRange(10);
    struct Case {
        double lower;
        double upper;
        double expectedLower;
        double expectedUpper;
    };
    // Setting the upper value last pushes it away from the lower one: 75 and 80 end as 75 and 85.
    // Values outside 0..100 are held at the ends, so -5 and 3 become 0 and 10.
    for (const Case& c :
         {Case{20, 80, 20, 80}, Case{75, 80, 75, 85}, Case{-5, 3, 0, 10}, Case{50, 200, 50, 100}}) {
        // Puts the upper handle out of the way, so the one left by the previous case can't affect
        // where the lower one lands.
        range->setUpperValue(100);
        range->setLowerValue(c.lower);
        range->setUpperValue(c.upper);
        EXPECT_EQ(range->lowerValue(), c.expectedLower) << c.lower << ".." << c.upper;
        EXPECT_EQ(range->upperValue(), c.expectedUpper) << c.lower << ".." << c.upper;
    }
    root->addSubview(range);
    countChanges(*range);
    // Drag the lower handle (at 50) past the upper one (at 100): it stops 10 below.
    events().touchDown(root, {range->lowerThumbRect().midX(), 15});
    events().touchMove({230, 15});
    events().touchUp();
    EXPECT_EQ(range->lowerValue(), 90);
    EXPECT_EQ(changes, 1);
}

// Which recognisers on another view a control overrules, one digit per recogniser; one on the
// control itself never is.
TEST_F(ControlTest, ControlsOverruleTheGesturesTheyReadThemselves) {
    auto singleTap = std::make_shared<TapGestureRecognizer>();
    auto doubleTap = std::make_shared<TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    auto twoFingerTap = std::make_shared<TapGestureRecognizer>();
    twoFingerTap->setNumberOfTouchesRequired(2);
    auto pan = std::make_shared<PanGestureRecognizer>();
    auto sideSwipe = std::make_shared<SwipeGestureRecognizer>();
    sideSwipe->setDirection(SwipeDirectionLeft);
    auto upSwipe = std::make_shared<SwipeGestureRecognizer>();
    upSwipe->setDirection(SwipeDirectionUp);
    // The order here is the order of the digits in overrules.
    const std::vector<std::shared_ptr<GestureRecognizer>> onRoot{singleTap, doubleTap, twoFingerTap,
                                                                 pan,       sideSwipe, upSwipe};
    // Attached to the root, so for every control tested they count as being on another view.
    for (const auto& r : onRoot) root->addGestureRecognizer(r);

    struct Case {
        std::shared_ptr<Control> control;
        std::string overrules;  // single tap, double tap, two-finger tap, pan, side, up swipe
    };
    // Controls that act on a tap claim the plain single tap but leave double and two-finger taps
    // alone. The switch also claims pans; the sliders claim pans but no taps, and Slider takes the
    // sideways swipe too.
    const Case cases[] = {
        {View::make<Button>(), "100000"},           {View::make<PageControl>(), "100000"},
        {View::make<SegmentedControl>(), "100000"}, {View::make<Switch>(), "100100"},
        {View::make<Slider>(), "000110"},           {View::make<RangeSlider>(), "000100"},
    };
    for (const Case& c : cases) {
        std::string overrules;
        for (const auto& r : onRoot) overrules += c.control->takesPrecedenceOver(*r) ? '1' : '0';
        EXPECT_EQ(overrules, c.overrules) << c.control->className();
        // The same kinds of gesture, now on the control itself: even those it overrules on the
        // root must be left to run.
        auto ownTap = std::make_shared<TapGestureRecognizer>();
        auto ownPan = std::make_shared<PanGestureRecognizer>();
        c.control->addGestureRecognizer(ownTap);
        c.control->addGestureRecognizer(ownPan);
        EXPECT_FALSE(c.control->takesPrecedenceOver(*ownTap)) << c.control->className();
        EXPECT_FALSE(c.control->takesPrecedenceOver(*ownPan)) << c.control->className();
    }
}

TEST_F(ControlTest, ImageViewAnimatesOnTheClockAndSpinnerHidesWhenStopped) {
    auto frames =
        std::vector<ImagePtr>{Image::blank({1, 1}), Image::blank({2, 2}), Image::blank({3, 3})};
    auto imageView = View::make<ImageView>();
    imageView->setAnimationImages(frames);
    // The duration covers a whole cycle: three frames in 0.3 seconds are 0.1 each, and two cycles
    // take 0.6.
    imageView->setAnimationDuration(0.3);
    imageView->setAnimationRepeatCount(2);
    imageView->startAnimating();
    // The first step of 0.05 puts each check in the middle of a frame, away from the switch
    // points: 0.05, 0.15, 0.25, and 0.35 in the second cycle.
    const std::pair<double, ImagePtr> steps[] = {
        {0.05, frames[0]}, {0.1, frames[1]}, {0.1, frames[2]}, {0.1, frames[0]}};
    for (const auto& [advance, expected] : steps) {
        clock().advance(advance);
        EXPECT_EQ(imageView->displayedImage(), expected);
    }
    EXPECT_TRUE(imageView->isAnimating());
    // This reaches 0.65, past the end at 0.6.
    clock().advance(0.3);                             // two cycles are over
    EXPECT_EQ(imageView->displayedImage(), nullptr);  // no still image was set
    EXPECT_FALSE(imageView->isAnimating());

    auto spinner = View::make<ActivityIndicatorView>();
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Set before stopping, so the stopped spinner stays in view.
    spinner->setHidesWhenStopped(false);
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}

}  // namespace
}  // namespace sys
