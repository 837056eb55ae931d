/*
 * Exercises the attribute area with real line and option views, from JSON input to reported
 * choices and frames. Taps are simulated by ending a touch on an option, which runs the same chain
 * of delegates as a user's tap. Layout is checked by comparing frames with one another, so the
 * expectations do not depend on the measured width of a text.
 */
#include "goods/catalogue/GoodsAttributeView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

// Counts the reports only; the choices themselves are read from the area.
struct AttributePanel : GoodsAttributeViewDelegate {
    int reports = 0;
    void GoodsAttributeViewSelected(GoodsAttributeView&) override { ++reports; }
};

std::vector<sys::Value> attributes(const char* json) {
    const auto list = sys::Json::decode(json)->asArray();
    // The list is copied out, so the returned values do not depend on the decoded document.
    return {list->begin(), list->end()};
}

std::vector<std::string> chosenTexts(const GoodsAttributeView& area) {
    std::vector<std::string> texts;
    for (const auto& value : area.getAttributes()) texts.push_back(value.asString());
    return texts;
}

class GoodsAttributeViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        area = sys::View::make<GoodsAttributeView>(sys::Rect{0, 0, 250, 0});
        area->setDelegate(panel);
    }
    void tap(std::size_t line, std::size_t option) {
        // at() throws on a wrong line or option number, so a mistaken index fails the test instead
        // of reading past the end.
        area->attributeViewArray().at(line)->options().at(option)->touchesEnded({});
    }
    std::shared_ptr<GoodsAttributeView> area;
    // The area keeps only a weak pointer to its delegate, so the fixture owns the panel.
    std::shared_ptr<AttributePanel> panel = std::make_shared<AttributePanel>();
};

TEST_F(GoodsAttributeViewTest, OneChoicePerLineAndEveryTapIsReported) {
    area->setupViewWithDataArray(attributes(
        R"([{"title":"颜色","list":["白色","黑色","白色"]},{"title":"季节","list":["夏季","冬季"]}])"));
    ASSERT_EQ(area->attributeViewArray().size(), 2u);
    // The second line is tapped first, so the result shows that the texts follow line order and
    // not tap order.
    tap(1, 1);
    tap(0, 0);
    EXPECT_EQ(chosenTexts(*area), (std::vector<std::string>{"白色", "冬季"})) << "line order";
    tap(0, 1);
    // This refers to the line's own list of options, so it may be used only until resetView below
    // removes the lines.
    const auto& colours = area->attributeViewArray()[0]->options();
    EXPECT_FALSE(colours[0]->isSelected()) << "the choice moved";
    EXPECT_TRUE(colours[1]->isSelected());
    tap(0, 1);
    EXPECT_EQ(chosenTexts(*area), (std::vector<std::string>{"冬季"})) << "a second tap clears";
    EXPECT_FALSE(area->attributeViewArray()[0]->attributeView());
    // The third option repeats the first one's text. The line must tell them apart by view, so the
    // first stays unselected although the chosen text is the same.
    tap(0, 2);
    EXPECT_EQ(chosenTexts(*area), (std::vector<std::string>{"白色", "冬季"}))
        << "two options of the same text are two options";
    EXPECT_FALSE(colours[0]->isSelected());
    // Five taps were made, and the one that cleared a choice counts as a report too.
    EXPECT_EQ(panel->reports, 5);

    area->resetView();
    EXPECT_TRUE(area->attributeViewArray().empty());
    EXPECT_TRUE(area->getAttributes().empty());
}

TEST_F(GoodsAttributeViewTest, LinesWrapAndStackEightPointsApart) {
    area->setupViewWithDataArray({});
    // With no lines, only the leading gap of 8 remains.
    EXPECT_EQ(area->frame().height(), 8);

    area->setupViewWithDataArray(
        attributes(R"([{"title":3,"list":"白色"},{"title":"版型","list":["修身"]}])"));
    const auto& lines = area->attributeViewArray();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]->options().empty()) << "a text is no list";
    EXPECT_EQ(lines[1]->frame().y(), lines[0]->frame().maxY() + 8);
    EXPECT_EQ(area->frame().height(), lines[1]->frame().maxY() + 8);

    // Options exactly as wide as the rest of the row start the next one.
    const auto probe = std::make_shared<SingleAttributeView>();
    probe->setText("白色");
    const double option = probe->frame().width();
    // The room fits three options and the two gaps between them with nothing to spare. The third
    // would end exactly at the edge, and that is the case expected to wrap, leaving two options in
    // each row.
    const double width = 3 * option + 2 * LineAttributeView::kSpacing;
    auto line = sys::View::make<LineAttributeView>(
        sys::Rect{0, 0, width + 2 * LineAttributeView::kContentInset, 0});
    line->setupButtonViewWithData(
        *sys::Json::decode(R"({"title":"颜色","list":["白色","白色","白色","白色"]})"));
    const auto& options = line->options();
    EXPECT_EQ(options[1]->frame().y(), options[0]->frame().y());
    EXPECT_GT(options[2]->frame().y(), options[1]->frame().y()) << "a row that fills up wraps";
    EXPECT_EQ(options[2]->frame().x(), 0);
    // The last option sits in the bottom row, so its lower edge gives the line's height.
    EXPECT_EQ(line->frame().height(), options[3]->frame().maxY());
}

// The chosen option's corner mark sits in the option's margin, clear of its text.
TEST_F(GoodsAttributeViewTest, TheCornerMarkOfAChosenOptionLeavesItsTextClear) {
    // The texts differ in length and script, so both narrow and wide options are covered.
    for (const char* text : {"白色", "M", "加绒加厚"}) {
        const auto option = std::make_shared<SingleAttributeView>();
        option->setText(text);
        option->touchesEnded({});
        ASSERT_TRUE(option->isSelected());
        const sys::Rect mark = option->imageView()->frame();
        // An empty mark would pass the two checks below without proving anything, so its width is
        // checked first.
        EXPECT_GT(mark.width(), 0) << text;
        EXPECT_FALSE(mark.intersects(option->label()->frame())) << text;
        // The intersection equals the mark only if the mark lies wholly inside the option.
        EXPECT_EQ(option->bounds().intersection(mark), mark) << text;
    }
}

}  // namespace
