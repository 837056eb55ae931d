/*
 * Checks the single chip first and then the panel that shows chips in a grid. Chips are tapped by
 * calling touchesEnded directly, while the grid's chips are fetched from the collection view after
 * a forced layout. Each fixture collects what the blocks report in a vector, and the tests count
 * its entries to prove both that a block was called and that it stayed quiet.
 */
#include "ui/FormTextCollectionView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"
#include "ui/CommonModelItem.h"
#include "ui/FormTextCollectionCell.h"
#include "ui/FormTextView.h"

namespace {

std::shared_ptr<CommonModelItem> chipModel(const std::string& id, const std::string& name) {
    auto model = std::make_shared<CommonModelItem>();
    model->setId(id);
    model->setName(name);
    return model;
}

class FormTextViewTest : public testing::SandboxTest {
protected:
    // One call of a chip's block, with the selected state after the tap.
    struct Report {
        std::string tagID, text;
        bool selected;
    };
    std::shared_ptr<FormTextView> chip(bool enableCancle) {
        auto view = sys::View::make<FormTextView>(sys::Rect{0, 0, 80, 30});
        view->setText("M");
        view->setTagID("7");
        view->setEnableCancle(enableCancle);
        // Chips from one fixture all report into the same vector, so counts run on from one chip
        // to the next within a test.
        view->setBlock([this](const std::string& tagID, const std::string& text, bool selected) {
            reports.push_back({tagID, text, selected});
        });
        return view;
    }
    // An empty touch list will do, because the chip does not look at the touches.
    static void tap(FormTextView& view) { view.touchesEnded({}); }
    std::vector<Report> reports;
};

TEST_F(FormTextViewTest, TapsSelectAndOnlyCancelWhenAllowed) {
    const auto locked = chip(false);
    tap(*locked);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].tagID, "7");
    EXPECT_EQ(reports[0].text, "M");
    EXPECT_TRUE(reports[0].selected);
    EXPECT_EQ(locked->label()->backgroundColor(), sys::Color::black());
    EXPECT_EQ(locked->label()->textColor(), sys::Color::whiteColor());
    tap(*locked);
    EXPECT_EQ(reports.size(), 1u) << "a selected chip without cancel neither changes nor reports";
    EXPECT_TRUE(locked->isSel());

    const auto cancelling = chip(true);
    tap(*cancelling);
    tap(*cancelling);
    // One report came from the locked chip and two from this one, so index 2 is the tap that
    // cancelled.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[2].selected);
    EXPECT_FALSE(cancelling->isSel());
    EXPECT_EQ(cancelling->label()->backgroundColor(), sys::Color::whiteColor());

    const auto silent = sys::View::make<FormTextView>(sys::Rect{0, 0, 80, 30});
    tap(*silent);
    EXPECT_TRUE(silent->isSel()) << "no block, still selected";
}

TEST_F(FormTextViewTest, StylingFollowsTheSettersButSetIsSelDoesNotRestyle) {
    const auto view = sys::View::make<FormTextView>(sys::Rect{0, 0, 80, 30});
    const auto& label = *view->label();
    EXPECT_EQ(label.frame(), (sys::Rect{0, 0, 80, 30}));
    EXPECT_EQ(label.font(), sys::Font::system(14));
    EXPECT_EQ(label.textAlignment(), sys::TextAlignment::Center);
    EXPECT_EQ(label.layer().borderWidth, 0.5);

    // Only the flag is stored here, so the label stays white. The next colour setter repaints from
    // that flag, which is why the selected colour then appears.
    view->setIsSel(true);
    EXPECT_EQ(label.backgroundColor(), sys::Color::whiteColor());
    view->setBgSelColor(sys::Color::rgb255(38, 186, 18));
    EXPECT_EQ(label.backgroundColor(), sys::Color::rgb255(38, 186, 18));

    view->setCircle(true);
    // Half of the label's height of 30.
    EXPECT_EQ(label.layer().cornerRadius, 15);
    view->setCircle(false);
    EXPECT_EQ(label.layer().cornerRadius, 15) << "NO keeps the rounded corners";

    view->setEnableTouch(false);
    EXPECT_FALSE(view->isUserInteractionEnabled());
}

class FormTextCollectionViewTest : public testing::SandboxTest {
protected:
    std::shared_ptr<FormTextCollectionView> panel() {
        auto view = sys::View::make<FormTextCollectionView>(sys::Rect{0, 0, 320, 400});
        view->setSelBlock(
            [this](const std::shared_ptr<CommonModelItem>& model) { told.push_back(model); });
        return view;
    }
    std::shared_ptr<FormTextView> chipAt(FormTextCollectionView& view, std::int64_t item) {
        // Reloading leaves the cells to the next layout, so it is forced here before one is asked
        // for. If the grid has no cell at that place the result is null, which callers must check.
        view.collectionView()->layoutIfNeeded();
        const auto cell = std::dynamic_pointer_cast<FormTextCollectionCell>(
            view.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
        return cell ? cell->textView() : nullptr;
    }
    std::vector<std::shared_ptr<CommonModelItem>> told;
};

TEST_F(FormTextCollectionViewTest, TheGridIsAsHighAsItsRowsWithinBounds) {
    struct Case {
        std::size_t chips;
        double height;
    };
    const auto view = panel();
    // Rows are 40 with their gap and the insets add 20: 4 chips make 2 rows and 100. 13 chips make
    // 5 rows and 220, cut to the upper bound of 210, and no chips leave 20, raised to the lower
    // bound of 50.
    for (const Case& c : {Case{1, 60}, Case{3, 60}, Case{4, 100}, Case{7, 140}, Case{10, 180},
                          Case{13, 210}, Case{40, 210}, Case{0, 50}}) {
        view->setStringsArray(std::vector<std::string>(c.chips, "S"));
        EXPECT_EQ(view->animationViewHeight(), c.height) << c.chips;
        EXPECT_EQ(view->collectionView()->frame().height(), c.height) << c.chips;
    }
    EXPECT_EQ(view->frame(), (sys::Rect{0, 0, 320, 400})) << "the panel keeps its frame";

    // Explicit bounds replace the computed ones: a single row's 60 is raised to 120, and the 220
    // of 13 chips is cut to 150.
    view->setMinheight(120);
    view->setMaxheight(150);
    view->setStringsArray({"S"});
    EXPECT_EQ(view->animationViewHeight(), 120);
    view->setStringsArray(std::vector<std::string>(13, "S"));
    EXPECT_EQ(view->animationViewHeight(), 150);
}

TEST_F(FormTextCollectionViewTest, ChipsFillRowsOfThreeInTheChipDefaults) {
    const auto view = panel();
    view->setModelsArray(
        {chipModel("1", "S"), chipModel("2", "M"), chipModel("3", "L"), chipModel("4", "XL")});
    view->collectionView()->layoutIfNeeded();
    const auto frameOf = [&](std::int64_t i) {
        return view->collectionView()
            ->layoutAttributesForItemAtIndexPath(sys::IndexPath::forItem(i, 0))
            ->frame;
    };
    // (320 - 10 - 10 - 2 x 10) / 3 = 93.33 wide and 10 apart; the second row 30 + 10 lower.
    EXPECT_NEAR(frameOf(1).width(), 280.0 / 3, 1e-9);
    EXPECT_NEAR(frameOf(1).x(), 10 + 280.0 / 3 + 10, 1e-9);
    EXPECT_EQ(frameOf(1).y(), 10);
    EXPECT_EQ(frameOf(3).y(), 50);

    const auto chip = chipAt(*view, 1);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "M");
    EXPECT_FALSE(chip->enableTouch()) << "the grid takes the taps";
    EXPECT_EQ(chip->label()->font(), sys::Font::system(14));
    EXPECT_EQ(chip->label()->backgroundColor(), sys::Color::whiteColor());
    EXPECT_FALSE(chip->isSel());
}

TEST_F(FormTextCollectionViewTest, TheSampleChipStylesTheGrid) {
    const auto view = panel();
    auto sample = sys::View::make<FormTextView>(sys::Rect{0, 0, 60, 30});
    sample->setFontSize(12);
    sample->setCircle(true);
    sample->setBgSelColor(sys::Color::rgb255(38, 186, 18));
    sample->setBgNormalColor(sys::Color::rgb255(1, 2, 3));  // not copied
    view->setExampView(sample);
    view->setStringsArray({"a", "b"});
    // Selecting after the sample is set reloads the grid, so the chips fetched below carry both
    // the style and the mark.
    view->setSelModel(view->modelsArray()[0]);
    const auto chip = chipAt(*view, 0);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->label()->font(), sys::Font::system(12));
    EXPECT_TRUE(chip->circle());
    EXPECT_EQ(chip->label()->backgroundColor(), sys::Color::rgb255(38, 186, 18));
    // The unselected chip keeps its own default background, which shows that the sample's normal
    // colour was left out.
    EXPECT_EQ(chipAt(*view, 1)->label()->backgroundColor(), sys::Color::whiteColor());
}

TEST_F(FormTextCollectionViewTest, ASelectedModelMatchesByNameAndIsReportedAsStored) {
    const auto view = panel();
    view->setModelsArray({chipModel("1", "S"), chipModel("2", "M")});
    // Another id and another object, but the same name as the second chip. That chip gets marked,
    // while the block receives this very object and not the grid's own model.
    const auto other = chipModel("99", "M");
    view->setSelModel(other);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], other);
    EXPECT_TRUE(chipAt(*view, 1)->isSel());
    EXPECT_FALSE(chipAt(*view, 0)->isSel());
}

TEST_F(FormTextCollectionViewTest, AChoiceTellsTheBlockOnceAndSlidesAway) {
    const auto view = panel();
    view->setStringsArray({"a", "b", "c"});
    view->viewShow(true, false);
    // Moves no time forward, but lets work that is already due run before the dimming view is
    // checked.
    clock().advance(0);
    EXPECT_FALSE(view->alphaView()->isHidden());

    view->collectionView()->selectItem(sys::IndexPath::forItem(2, 0));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->name(), "c");
    // The clock has not moved since the choice, so both the flag and the dimming view change at
    // the start of the slide, not at its end.
    EXPECT_FALSE(view->show());
    EXPECT_TRUE(view->alphaView()->isHidden());

    // A choice past the models only hides the panel.
    view->viewShow(true, false);
    // Called directly, as the grid has only three items and could not offer index 5 itself.
    view->didSelectItemAtIndexPath(*view->collectionView(), sys::IndexPath::forItem(5, 0));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(view->show());
}

}  // namespace
