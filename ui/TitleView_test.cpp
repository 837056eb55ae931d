#include "ui/TitleView.h"

#include <gtest/gtest.h>

#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class TitleViewTest : public testing::SandboxTest {};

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
    EXPECT_GT(title->capsule()->frame().width(), 8 + text + 5 + arrow + 8);

    auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 64});
    root->addSubview(title);
    sys::EventDispatch::sharedInstance().tap(title);
    title->setStatus(true);
    sys::EventDispatch::sharedInstance().tap(title);
    EXPECT_EQ(taps, (std::vector<bool>{false, true}));
}

}  // namespace
