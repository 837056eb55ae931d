#include "platform/uikit/NavigationBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class NavigationBarTest : public testing::SandboxTest {
protected:
    // An image button as a screen's bar item has it: a custom view, after a -8 point space.
    static NavigationItem::Items pulledToTheEdge(const ViewPtr& button) {
        return {BarButtonItem::fixedSpace(-8), std::make_shared<BarButtonItem>(button)};
    }
    std::shared_ptr<NavigationBar> bar = View::make<NavigationBar>();
};

TEST_F(NavigationBarTest, NegativeSpacesPullButtonsToTheEdgesAndTheTitleViewStaysCentred) {
    struct Case {
        const char* name;
        double titleWidth;
        Rect title;  // where the title view ends up
    };
    // The buttons end 8 points from the edges (16 - 8); the title may use what lies between
    // them, mirrored: x 60..260.
    for (const Case& c : {Case{"fits", 150, {85, 7, 150, 30}},
                          Case{"wider than the room", 250, {60, 7, 200, 30}}}) {
        SCOPED_TRACE(c.name);
        auto left = std::make_shared<Button>(Rect{0, 0, 44, 44});
        auto right = std::make_shared<Button>(Rect{0, 0, 44, 44});
        auto titleView = std::make_shared<View>(Rect{0, 0, c.titleWidth, 30});
        auto item = std::make_shared<NavigationItem>("标题");
        item->setLeftBarButtonItems(pulledToTheEdge(left));
        item->setRightBarButtonItems(pulledToTheEdge(right));
        item->setTitleView(titleView);
        bar->setItems({item});
        EXPECT_EQ(left->frame(), (Rect{8, 0, 44, 44}));
        EXPECT_EQ(right->frame(), (Rect{268, 0, 44, 44}));
        EXPECT_EQ(bar->titleViewShown(), titleView);
        EXPECT_EQ(titleView->frame(), c.title);
    }
}

TEST_F(NavigationBarTest, TheBackButtonTakesItsTitleFromTheScreenBelow) {
    struct Case {
        const char* name;
        std::function<void(NavigationItem& below, NavigationItem& top)> arrange;
        std::optional<std::string> back;  // none: no back button
    };
    const Case cases[] = {
        {"the title below", [](NavigationItem&, NavigationItem&) {}, "首页"},
        {"a back item's title",
         [](NavigationItem& below, NavigationItem&) {
             below.setBackBarButtonItem(
                 std::make_shared<BarButtonItem>("返回", BarButtonItemStyle::Plain));
         },
         "返回"},
        {"a back item with a custom view only",
         [](NavigationItem& below, NavigationItem&) {
             below.setBackBarButtonItem(
                 std::make_shared<BarButtonItem>(std::make_shared<Button>(Rect{0, 0, 44, 44})));
         },
         ""},
        {"no title below", [](NavigationItem& below, NavigationItem&) { below.setTitle(""); },
         "Back"},
        {"hidden", [](NavigationItem&, NavigationItem& top) { top.setHidesBackButton(true); },
         std::nullopt},
        {"a left item instead",
         [](NavigationItem&, NavigationItem& top) {
             top.setLeftBarButtonItems(pulledToTheEdge(std::make_shared<Button>()));
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto below = std::make_shared<NavigationItem>("首页");
        auto top = std::make_shared<NavigationItem>("详情");
        c.arrange(*below, *top);
        bar->setItems({below, top});
        ASSERT_EQ(bar->backButton() != nullptr, c.back.has_value());
        if (c.back) {
            EXPECT_EQ(bar->backButton()->currentTitle(), *c.back);
            // Room for the arrow; a title moved away by the appearance does not show.
            EXPECT_EQ(bar->backButton()->contentEdgeInsets().left,
                      NavigationBar::kBackIndicatorWidth);
            EXPECT_TRUE(bar->backButton()->clipsToBounds());
        }
    }
}

TEST_F(NavigationBarTest, ALongBackTitleGivesWayToTheScreensTitle) {
    struct Case {
        const char* below;
        const char* top;
        std::string back;
    };
    const Case cases[] = {
        {"首页", "详情", "首页"},
        {"海边度假の试衣间", "drapolix", "Back"},
        {"海边度假の试衣间的很长很长的标题", "一个相当长的屏幕标题文字", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        bar->setFrame({0, 0, 320, NavigationBar::kHeight});
        bar->setItems(
            {std::make_shared<NavigationItem>(c.below), std::make_shared<NavigationItem>(c.top)});
        bar->layoutIfNeeded();
        ASSERT_TRUE(bar->backButton());
        EXPECT_EQ(bar->backButton()->currentTitle(), c.back);
        const auto title = bar->titleViewShown();
        ASSERT_TRUE(title);
        EXPECT_GT(title->frame().minX(), bar->backButton()->frame().maxX());
        if (c.back.empty()) continue;
        // With room enough the title keeps its own width.
        auto label = std::make_shared<Label>();
        label->setFont(Font::boldSystem(17));
        label->setText(c.top);
        label->sizeToFit();
        EXPECT_DOUBLE_EQ(title->frame().width(), label->frame().width());
    }
}

TEST_F(NavigationBarTest, BarButtonsReactOverTheBarsHeightAndAtLeast44PointsWhateverTheirPicture) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(bar);  // at y 20, under the status bar
    std::vector<std::string> tapped;
    const auto button = [&](Rect frame, std::string name) {
        auto made = std::make_shared<Button>(frame);
        made->addAction(ControlEvent::TouchUpInside,
                        [&tapped, name](Control&) { tapped.push_back(name); });
        return made;
    };
    // A 12 x 20 arrow pulled to x 8, a 44-point close button beside it, a 20 x 20 picture on
    // the right; the title view holds a control of its own.
    auto item = std::make_shared<NavigationItem>("标题");
    item->setLeftBarButtonItems({BarButtonItem::fixedSpace(-8),
                                 std::make_shared<BarButtonItem>(button({0, 0, 12, 20}, "back")),
                                 std::make_shared<BarButtonItem>(button({0, 0, 44, 44}, "close"))});
    item->setRightBarButtonItems(pulledToTheEdge(button({0, 0, 20, 20}, "share")));
    item->setTitleView(button({0, 0, 80, 30}, "title"));
    bar->setItems({item});

    struct Case {
        Point at;  // on screen
        std::optional<std::string> reaches;
    };
    const Case cases[] = {
        {{22, 42}, "back"},         // 22 points from the edge at the bar's middle
        {{1, 21}, "back"},          // the bar's top left corner
        {{25, 63}, "back"},         // beside the arrow, at the bar's bottom
        {{30, 42}, "close"},        // on the close button itself
        {{80, 42}, std::nullopt},   // past every left target
        {{298, 22}, "share"},       // 22 points from the right edge, near the bar's top
        {{270, 42}, std::nullopt},  // left of the share button's 44 points
        {{160, 42}, "title"},       // the title view keeps its own touches
        {{22, 70}, std::nullopt},   // below the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        tapped.clear();
        Application::shared().touchDown(c.at);
        Application::shared().touchUp(c.at);
        EXPECT_EQ(tapped,
                  c.reaches ? std::vector<std::string>{*c.reaches} : std::vector<std::string>{});
    }
}

TEST_F(NavigationBarTest, TheArrowAloneOfTheBackButtonReactsOver44Points) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(bar);
    int backs = 0;
    bar->setBackAction([&] { ++backs; });
    auto below = std::make_shared<NavigationItem>("首页");
    below->setBackBarButtonItem(std::make_shared<BarButtonItem>("", BarButtonItemStyle::Plain));
    bar->setItems({below, std::make_shared<NavigationItem>("详情")});
    ASSERT_TRUE(bar->backButton());
    ASSERT_LT(bar->backButton()->frame().maxX(), 31);
    Application::shared().touchDown({42, 42});
    Application::shared().touchUp({42, 42});
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(bar->touchTarget(*bar->backButton()).size, (Size{44, NavigationBar::kHeight}));
}

}  // namespace
}  // namespace sys
