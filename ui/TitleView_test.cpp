/*
 * Checks the capsule's frames for each range of system versions and the status handed over by a
 * tap. A view picks its layout when it is constructed, so the tests about versions set the version
 * first, then build the view, give it a title and force the layout before reading any frame.
 */
#include "ui/TitleView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class TitleViewTest : public testing::SandboxTest {};

// The frames of title and arrow are relative to the capsule, so the arrow's inset is the capsule's
// width minus the arrow's right edge, while the capsule's own middle is measured in the 200-point
// view.
TEST_F(TitleViewTest, OlderSystemsUseTheirOwnInsets) {
    struct Case {
        const char* version;
        double titleX;      // in the capsule
        double arrowInset;  // from the capsule's right edge
        bool italic;
    };
    // The cases cover all three layouts. "10.0" also shows that versions are compared as numbers,
    // because as text it would sort below "9.3" and "8.4".
    for (const Case& c : {Case{"9.3", 8, 8, false}, Case{"10.0", 8, 8, false},
                          Case{"8.4", 18, 8, false}, Case{"7.1", 10, 10, true}}) {
        sys::Application::shared().setSystemVersionForTesting(c.version);
        auto title = sys::View::make<TitleView>(sys::Rect{0, 0, 200, 30}, nullptr);
        title->setTitle("全部");
        title->layoutIfNeeded();
        const sys::Rect capsule = title->capsule()->frame();
        const sys::Rect text = title->titleLabel()->frame();
        const sys::Rect arrow = title->arrowIV()->frame();
        EXPECT_EQ(text.x(), c.titleX) << c.version;
        EXPECT_EQ(capsule.width() - arrow.maxX(), c.arrowInset) << c.version;
        EXPECT_EQ(arrow.x(), text.maxX() + 5) << c.version;
        // The capsule is centred whatever its width, so its middle is 200 / 2 = 100 under every
        // layout.
        EXPECT_EQ(capsule.midX(), 100) << c.version;
        EXPECT_EQ(title->titleLabel()->font().italic, c.italic) << c.version;
    }
}

TEST_F(TitleViewTest, WithoutLayoutMarginsTheCapsuleStaysInsideTheView) {
    sys::Application::shared().setSystemVersionForTesting("7.1");
    auto title = sys::View::make<TitleView>(sys::Rect{0, 0, 80, 30}, nullptr);
    title->setTitle("全部分类全部分类");
    title->layoutIfNeeded();
    // The long title would need more than 80 points, so the width is capped at the view's and the
    // centring offset becomes (80 - 80) / 2 = 0.
    EXPECT_EQ(title->capsule()->frame(), (sys::Rect{0, 0, 80, 30}));
    // The capped capsule ends at 80 and keeps its trailing inset of 10, so the arrow must end at
    // 70.
    EXPECT_EQ(title->arrowIV()->frame().maxX(), 70) << "the title gives way, not the arrow";

    sys::Application::shared().setSystemVersionForTesting("9.3");
    auto modern = sys::View::make<TitleView>(sys::Rect{0, 0, 80, 30}, nullptr);
    modern->setTitle("全部分类全部分类");
    modern->layoutIfNeeded();
    EXPECT_GT(modern->capsule()->frame().width(), 80) << "anchored margins grow past the view";
}

// No version is set here, yet the sums expect 8 points on both sides, so the test needs a starting
// version of 9 or later.
TEST_F(TitleViewTest, TheCapsuleFollowsTheTitleAndATapTellsTheStatus) {
    std::vector<bool> taps;
    auto title = sys::View::make<TitleView>(sys::Rect{0, 0, 200, 30},
                                            [&](bool status) { taps.push_back(status); });
    title->setTitle("全部");
    title->layoutIfNeeded();
    const double arrow = title->arrowIV()->frame().width();
    const double text = title->titleLabel()->frame().width();
    EXPECT_EQ(title->capsule()->frame().width(), 8 + text + 5 + arrow + 8);
    EXPECT_EQ(title->capsule()->frame().midX(), 100) << "centred";
    EXPECT_EQ(title->arrowIV()->frame().x(), title->titleLabel()->frame().maxX() + 5);
    EXPECT_EQ(title->capsule()->layer().cornerRadius, 15);

    title->setTitle("全部分类");
    title->layoutIfNeeded();
    // Compares with the width measured for the shorter title, so it fails if setTitle does not
    // lead to a new layout.
    EXPECT_GT(title->capsule()->frame().width(), 8 + text + 5 + arrow + 8);

    auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 64});
    root->addSubview(title);
    sys::EventDispatch::sharedInstance().tap(title);
    title->setStatus(true);
    sys::EventDispatch::sharedInstance().tap(title);
    // The first tap reports the initial false and the second the value set in between; a tap that
    // flipped the status itself would go unnoticed here.
    EXPECT_EQ(taps, (std::vector<bool>{false, true}));
}

}  // namespace
