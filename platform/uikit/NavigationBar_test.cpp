#include "platform/uikit/NavigationBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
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

}  // namespace
}  // namespace sys
