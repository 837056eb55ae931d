/*
 * Checks the tag cloud from measuring to tapping on a real collection view. The fixture builds a
 * laid-out cloud, and the tests read cells back from it or select items in it. Expected sizes are
 * computed from the measured text plus padding, so they do not depend on the font's exact metrics.
 */
#include "feeds/CircleTagsView.h"

#include <gtest/gtest.h>

#include "feeds/CircleTagCell.h"
#include "feeds/CircleTagDelCell.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

// Keeps the reported words in the order of the taps.
class Listener : public CircleTagsViewDelegate {
public:
    void CircleTagsViewSelectedTag(const std::string& tag) override { tags.push_back(tag); }
    std::vector<std::string> tags;
};

class CircleTagsViewTest : public testing::SandboxTest {
protected:
    // The flag goes before the words because the reload reads it. The layout pass then creates the
    // cells that cellAt looks for.
    std::shared_ptr<CircleTagsView> cloud(bool removable, std::vector<std::string> words) {
        auto view = sys::View::make<CircleTagsView>(sys::Rect{0, 0, 300, 20});
        view->setShowDelCircle(removable);
        view->setTagsArray(std::move(words));
        view->collectionView()->layoutIfNeeded();
        return view;
    }
    // Null when the item has no cell or when its cell is of another class, so one check covers
    // both.
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(const CircleTagsView& view, std::int64_t item) {
        return std::dynamic_pointer_cast<Cell>(
            view.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
    }
};

TEST_F(CircleTagsViewTest, WordsAreMeasuredOnOneLineWithTheirPaddingAndMark) {
    const sys::Size text = sys::Font::measure("通勤衬衫", sys::Font::system(10), {1000, 10000});
    // 16 is the 8-point inset on both sides, and 8 is the 4-point inset above and below. The 15
    // further down is the mark's margin of 5 plus its side of 10.
    EXPECT_EQ(CircleTagCell::cellSizeOfWord("通勤衬衫"),
              (sys::Size{text.width + 16, text.height + 8}));
    EXPECT_EQ(CircleTagDelCell::labelSizeOfWord("通勤衬衫"),
              CircleTagCell::cellSizeOfWord("通勤衬衫"));
    EXPECT_EQ(CircleTagDelCell::cellSizeOfWord("通勤衬衫"),
              (sys::Size{text.width + 16 + 15, text.height + 8}));

    const auto plain = cloud(false, {"通勤", "衬衫"});
    ASSERT_TRUE(cellAt<CircleTagCell>(*plain, 1));
    EXPECT_EQ(cellAt<CircleTagCell>(*plain, 1)->label()->text(), "衬衫");
    EXPECT_EQ(cellAt<CircleTagCell>(*plain, 1)->frame().size,
              CircleTagCell::cellSizeOfWord("衬衫"));
    const auto removable = cloud(true, {"通勤"});
    const auto tag = cellAt<CircleTagDelCell>(*removable, 0);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->label()->frame().width(), CircleTagDelCell::labelSizeOfWord("通勤").width);
    // Item 3 lies past the single word, so it takes no room.
    EXPECT_EQ(
        removable->sizeForItemAtIndexPath(*removable->collectionView(),
                                          *removable->collectionView()->collectionViewLayout(),
                                          sys::IndexPath::forItem(3, 0)),
        (sys::Size{0, 0}));
}

TEST_F(CircleTagsViewTest, ATapReportsItsWordAndChangesNothing) {
    const auto view = cloud(true, {"通勤", "约会"});
    auto listener = std::make_shared<Listener>();
    // This first tap has no delegate to hear it and must pass quietly; only the second one, made
    // after setDelegate, is recorded.
    view->collectionView()->selectItem(sys::IndexPath::forItem(1, 0));
    view->setDelegate(listener);
    view->collectionView()->selectItem(sys::IndexPath::forItem(1, 0));
    EXPECT_EQ(listener->tags, (std::vector<std::string>{"约会"}));
    EXPECT_EQ(view->tagsArray().size(), 2u);

    view->setTagsArray({});
    EXPECT_EQ(view->numberOfItemsInSection(*view->collectionView(), 0), 0);
}

}  // namespace
