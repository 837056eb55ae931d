/*
 * Runs the category chooser inside its GoodsDisplayView overlay against a scripted service, and
 * checks the model's parsing on its own. open() registers the reply, builds the overlay above the
 * window and lets the loop settle; the tests then select rows and items and read the outcome from
 * the lists, the icons and the picks that ChosenCategories records. The session test builds its
 * overlay by hand because it has to hold the reply back.
 */
#include "goods/catalogue/GoodsCategoryView.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsCategoryModel.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "goods/catalogue/GoodsDisplayView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TableViewCell.h"

namespace {

struct ChosenCategories : GoodsCategoryViewDelegate {
    std::vector<std::pair<std::string, std::string>> picks;  // tid, name
    void goodsCategoryViewSelectedItem(const std::shared_ptr<GoodsCategory_second>& item) override {
        picks.emplace_back(item->tid(), item->name());
    }
};

// Each category covers a case: the first has three children and an empty photo, the second has no
// photo key, and the third has no "sub_list", so it gets no blank fillers either.
constexpr const char* kTree = R"({"errCode":200,"errMsg":"","data":[
    {"tid":"1","name":"上衣","photo":"","sub_list":[{"tid":"101","name":"T恤"},
        {"tid":"102","name":"衬衫"},{"tid":"103","name":"卫衣"}]},
    {"tid":"2","name":"外套","sub_list":[{"tid":"201","name":"夹克"}]},
    {"tid":"3","name":"裤子","photo":""}]})";

class GoodsCategoryViewTest : public GoodsCatalogueTest {
protected:
    void open(const std::string& reply, int status = 200) {
        // The reply must be in place before the overlay is made, since the chooser sends its
        // request while it is being created.
        service.reply("GET", "/api/search/sort_list", reply, status);
        overlay = sys::View::make<GoodsDisplayView>(window()->bounds());
        overlay->setDireciton(QYAnimationView::kDown);
        overlay->setFrame(
            {0, -overlay->frame().height(), overlay->frame().width(), overlay->frame().height()});
        overlay->setDelegate(chosen);
        window()->addSubview(overlay);
        settle();
    }
    GoodsCategoryView& chooser() const { return *overlay->categoryView(); }
    // Finds the icon by tag 1, which must match kIconTag, a constant private to
    // GoodsCategoryView.cpp. The result is null when the table has no cell for the row.
    std::shared_ptr<const sys::Image> rowIcon(std::int64_t row) const {
        const auto cell = chooser().tableView()->cellForRowAtIndexPath({0, row});
        return cell ? std::static_pointer_cast<sys::ImageView>(cell->viewWithTag(1))->image()
                    : nullptr;
    }

    std::shared_ptr<GoodsDisplayView> overlay;
    std::shared_ptr<ChosenCategories> chosen = std::make_shared<ChosenCategories>();
};

TEST_F(GoodsCategoryViewTest, TheTreeLoadsOnceAndBlankFillersChooseNothing) {
    open(kTree);
    const auto requests = service.requests("GET", "/api/search/sort_list");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("token"), kToken);
    EXPECT_EQ(chooser().tableView()->numberOfRowsInSection(0), 3);
    auto& grid = *chooser().collectionView();
    ASSERT_EQ(grid.numberOfItemsInSection(0), 16) << "three children and thirteen blanks";

    // Items 0 to 2 are the real children and 3 to 15 the blanks, so item 10 is a filler and item 1
    // is "102".
    chooser().collectionView()->selectItem(sys::IndexPath::forItem(10, 0));
    EXPECT_TRUE(chosen->picks.empty()) << "a blank filler does nothing";
    chooser().collectionView()->selectItem(sys::IndexPath::forItem(1, 0));
    EXPECT_EQ(chosen->picks, (std::vector<std::pair<std::string, std::string>>{{"102", "衬衫"}}));
}

TEST_F(GoodsCategoryViewTest, AnotherRowShowsItsGridFromTheTopTheChosenRowDoesNothing) {
    open(kTree);
    EXPECT_EQ(rowIcon(2), sys::Image::named("item_goods_3"));
    EXPECT_EQ(rowIcon(0), sys::Image::named("item_goods_sel_1")) << "no photo_sec";
    const auto grid = chooser().collectionView();
    // The offset serves as a marker: refreshView() would set it back to 0, so 40 surviving the tap
    // shows that no reload took place.
    grid->setContentOffset({0, 40}, false);
    chooser().tableView()->selectRow({0, 0});
    EXPECT_EQ(grid->contentOffset().y, 40) << "the chosen row again does not reload";

    chooser().tableView()->selectRow({0, 2});
    EXPECT_EQ(chooser().firstSelectedIndex(), 2);
    EXPECT_EQ(grid->numberOfItemsInSection(0), 0) << "a category without sub_list";
    EXPECT_EQ(grid->contentOffset().y, 0);
    EXPECT_EQ(rowIcon(2), sys::Image::named("item_goods_sel_3"));
    EXPECT_EQ(rowIcon(0), sys::Image::named("item_goods_1"));

    overlay->allButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // This choice carries an empty tid and still arrives, because it comes from the overlay's
    // button and not through the grid's check for blank entries.
    EXPECT_EQ(chosen->picks, (std::vector<std::pair<std::string, std::string>>{{"", "全部"}}));
}

TEST_F(GoodsCategoryViewTest, ABadTreeOrAFailureLeavesTheChooserEmpty) {
    // "data" is an object here, not an array, so the model keeps its empty list.
    open(R"({"errCode":200,"errMsg":"","data":{"tid":"1"}})");
    EXPECT_EQ(chooser().tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(chooser().collectionView()->numberOfItemsInSection(0), 0);
    overlay->removeFromSuperview();

    // The HTTP status stays at the default 200; the failure lies in the body's errCode alone.
    open(R"({"errCode":500,"errMsg":"分类暂时不可用"})");
    EXPECT_TRUE(shows("分类暂时不可用"));
    EXPECT_EQ(chooser().tableView()->numberOfRowsInSection(0), 0);
    overlay->allButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // The listener is shared by both overlays of this test, so a count of 1 also shows that the
    // first one chose nothing.
    EXPECT_EQ(chosen->picks.size(), 1u) << "only \"回到全部\" still chooses";
}

// A failure answered after the session that asked ended shows nobody its message.
TEST_F(GoodsCategoryViewTest, AFailureOfAnEndedSessionShowsNothing) {
    service.reply("GET", "/api/search/sort_list", R"({"errCode":500,"errMsg":"分类暂时不可用"})");
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        SCOPED_TRACE(c.name);
        signIn("2001", "苏小暖", 0);
        service.hold("GET", "/api/search/sort_list");
        overlay = sys::View::make<GoodsDisplayView>(window()->bounds());
        window()->addSubview(overlay);
        // The request must already be waiting at the service before the session changes; otherwise
        // it would not belong to the first user.
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", "/api/search/sort_list") == 1; }));
        c.meanwhile();
        service.release("GET", "/api/search/sort_list");
        settle();
        // c.stands tells whether the asking session still holds after meanwhile(); the message may
        // appear just in those cases.
        EXPECT_EQ(shows("分类暂时不可用"), c.stands);
        overlay->removeFromSuperview();
        clock().advance(2);
        loop().runUntilIdle();
    }
}

TEST_F(GoodsCategoryViewTest, TheOverlayDimsOnlyWhenDownAndATouchBelowTheChooserHidesIt) {
    open(kTree);
    overlay->viewShow(true, true);
    EXPECT_TRUE(overlay->show());
    EXPECT_TRUE(overlay->alphaView()->isHidden()) << "no dimming while it slides";
    clock().advance(1);
    EXPECT_EQ(overlay->frame().y(), 0);
    EXPECT_FALSE(overlay->alphaView()->isHidden());

    tapAt({160, 200});  // on the chooser
    EXPECT_TRUE(overlay->show());
    tapAt({160, 500});  // on the dimmed area below it
    EXPECT_FALSE(overlay->show());
    // Checked before the clock moves: the dimming goes at once, while the frame reaches its place
    // above the window only after the slide.
    EXPECT_TRUE(overlay->alphaView()->isHidden());
    clock().advance(1);
    EXPECT_EQ(overlay->frame().y(), -overlay->frame().height());
}

TEST(GoodsCategoryModelTest, TakesOnlyAnArrayOfData) {
    struct Case {
        sys::Value data;
        std::size_t firsts;
    };
    // Null, a string and an empty array fail the model's guard and give 0. In the last case the 7
    // is no object and is dropped, so two elements give one category.
    const Case cases[] = {
        {sys::Value(), 0},
        {"x", 0},
        {sys::Value::array(), 0},
        {sys::Value::array({sys::Value::dictionary({{"tid", "1"}}), 7}), 1},
    };
    for (const Case& c : cases) {
        GoodsCategoryModel model;
        model.initWithDictionary({{"data", c.data}, {"errCode", 200}});
        EXPECT_EQ(model.categoryArray().size(), c.firsts);
    }
}

}  // namespace
