/*
 * Checks the flow layout through a real collection view, comparing computed frames with values
 * worked out by hand. A plain-data grid serves as both data source and delegate, and the fixture
 * supplies a 320 by 568 view with two columns of 145. Each test changes counts, metrics or
 * direction and then asks the view, not the layout, for attributes, so the view's own updating of
 * a stale layout is exercised as well.
 */
#include "platform/uikit/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

// Counts and flow metrics given as plain data.
class Grid : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    std::vector<std::int64_t> counts{5};
    // While this or header is unset, the grid defers to the delegate's default, so values set on
    // the layout take effect. Setting one overrides the layout for each index.
    std::function<Size(const IndexPath&)> size;
    std::function<Size(std::int64_t)> header;

    std::int64_t numberOfSectionsInCollectionView(CollectionView&) override {
        return static_cast<std::int64_t>(counts.size());
    }
    std::int64_t numberOfItemsInSection(CollectionView&, std::int64_t s) override {
        // There is no range check, so the section must lie within counts.
        return counts[s];
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
        CollectionView& view, const std::string& kind, const IndexPath& p) override {
        return view.dequeueReusableSupplementaryViewOfKind(kind, "section", p);
    }
    Size sizeForItemAtIndexPath(CollectionView& view, CollectionViewFlowLayout& layout,
                                const IndexPath& p) override {
        return size ? size(p)
                    : CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(view, layout, p);
    }
    Size referenceSizeForHeaderInSection(CollectionView& view, CollectionViewFlowLayout& layout,
                                         std::int64_t s) override {
        return header ? header(s)
                      : CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(
                            view, layout, s);
    }
};

class FlowLayoutTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // No view uses the layout yet, so these setters only store values and mark it stale.
        layout->setSectionInset({10, 10, 10, 10});
        layout->setMinimumLineSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        layout->setItemSize({145, 278});
        view = std::make_shared<CollectionView>(Rect{0, 0, 320, 568}, layout);
        view->registerClass<CollectionViewCell>("cell");
        view->registerClassForSupplementaryViewOfKind<CollectionReusableView>(
            CollectionElementKindSectionHeader, "section");
        view->registerClassForSupplementaryViewOfKind<CollectionReusableView>(
            CollectionElementKindSectionFooter, "section");
        view->setDataSource(grid);
        view->setDelegate(grid);
    }
    Rect itemFrame(std::int64_t section, std::int64_t item) {
        auto attributes = view->layoutAttributesForItemAtIndexPath({section, item});
        // A missing item gives a rectangle that no expected frame equals, so the comparison fails
        // with a readable value instead of reading an empty optional.
        return attributes ? attributes->frame : Rect{-1, -1, -1, -1};
    }
    std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
};

TEST_F(FlowLayoutTest, TwoColumnsOf145FillTheScreenWidthWithTenPointInsets) {
    struct Case {
        std::int64_t item;
        Rect frame;
    };
    // The insets leave 300, so two items fit with a gap of 10 and the second starts at 10 + 145 +
    // 10 = 165. Lines start at 10, 298 and 586. The fifth item is alone and centred at 10 + (300 -
    // 145) / 2 = 87.5.
    for (const Case& c :
         {Case{0, {10, 10, 145, 278}}, Case{1, {165, 10, 145, 278}}, Case{2, {10, 298, 145, 278}},
          Case{3, {165, 298, 145, 278}}, Case{4, {87.5, 586, 145, 278}}}) {
        EXPECT_EQ(itemFrame(0, c.item), c.frame) << "item " << c.item;
    }
    // The last line ends at 586 + 278 = 864, and the bottom inset brings the height to 874.
    EXPECT_EQ(view->contentSize(), (Size{320, 874}));
    EXPECT_FALSE(view->layoutAttributesForItemAtIndexPath({0, 5}));
}

TEST_F(FlowLayoutTest, LinesShareTheirFreeSpaceAndCentreShorterItems) {
    grid->counts = {4};
    const std::vector<Size> sizes{{100, 50}, {60, 30}, {200, 40}, {90, 40}};
    grid->size = [&](const IndexPath& p) { return sizes[p.row]; };
    layout->setSectionInset({});
    struct Case {
        std::int64_t item;
        Rect frame;
    };
    // The third item would need 380 of 320, so lines hold two. The first has 160 free, putting
    // item 1 at 100 + 160 = 260, and (50 - 30) / 2 = 10 down. The second starts at 50 + 10 = 60
    // with a gap of 30, putting item 3 at 230.
    for (const Case& c : {Case{0, {0, 0, 100, 50}}, Case{1, {260, 10, 60, 30}},
                          Case{2, {0, 60, 200, 40}}, Case{3, {230, 60, 90, 40}}}) {
        EXPECT_EQ(itemFrame(0, c.item), c.frame) << "item " << c.item;
    }
    EXPECT_EQ(view->contentSize().height, 100);
}

TEST_F(FlowLayoutTest, HeadersFootersAndInsetsFramePerSection) {
    grid->counts = {2, 1};
    // Section 0 asks for zero width yet gets a header 320 wide, since only the height counts. The
    // zero height in section 1 means no header at all.
    grid->header = [](std::int64_t s) { return s == 0 ? Size{0, 40} : Size{}; };
    layout->setFooterReferenceSize({0, 20});
    view->layoutIfNeeded();

    auto header = view->layoutAttributesForSupplementaryElementOfKind(
        CollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame, (Rect{0, 0, 320, 40}));
    EXPECT_FALSE(view->layoutAttributesForSupplementaryElementOfKind(
        CollectionElementKindSectionHeader, {1, 0}));
    EXPECT_EQ(itemFrame(0, 0), (Rect{10, 50, 145, 278}));
    auto footer = view->layoutAttributesForSupplementaryElementOfKind(
        CollectionElementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer);
    // Below the header come the inset, one line and the inset again: 40 + 10 + 278 + 10 = 338.
    EXPECT_EQ(footer->frame, (Rect{0, 338, 320, 20}));
    // Section 1 starts at 358, where the first footer ends, and having no header goes straight to
    // its top inset.
    EXPECT_EQ(itemFrame(1, 0), (Rect{87.5, 368, 145, 278}));
    EXPECT_EQ(view->contentSize().height, 676);

    // The header shows as a supplementary view from the data source.
    auto shown = view->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {0, 0});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame(), (Rect{0, 0, 320, 40}));
    EXPECT_EQ(shown->reuseIdentifier(), "section");
}

TEST_F(FlowLayoutTest, HorizontalScrollingFillsColumns) {
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setSectionInset({});
    layout->setItemSize({90, 90});
    // Columns now fill the height of 200: two items of 90 fit with 20 left between them, so item 1
    // is at y 110. The next column starts at 90 + 10 = 100, and the lone fifth item is centred at
    // (200 - 90) / 2 = 55.
    view->setFrame({0, 0, 320, 200});
    EXPECT_EQ(itemFrame(0, 0), (Rect{0, 0, 90, 90}));
    EXPECT_EQ(itemFrame(0, 1), (Rect{0, 110, 90, 90}));
    EXPECT_EQ(itemFrame(0, 2), (Rect{100, 0, 90, 90}));
    EXPECT_EQ(itemFrame(0, 4), (Rect{200, 55, 90, 90}));
    EXPECT_EQ(view->contentSize(), (Size{290, 200}));
}

TEST_F(FlowLayoutTest, ChangingALayoutPropertyLaysOutAgain) {
    // Lays out with the old item size first, so the expectations below can hold only if the change
    // causes another pass.
    view->layoutIfNeeded();
    layout->setItemSize({100, 100});
    EXPECT_EQ(itemFrame(0, 0), (Rect{10, 10, 100, 100}));
    // The cell on show has to move too, not just the computed attributes.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0})->frame(), (Rect{10, 10, 100, 100}));
}

}  // namespace
}  // namespace sys
