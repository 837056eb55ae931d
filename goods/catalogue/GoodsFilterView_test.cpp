/*
 * Drives the goods filter panel through its holder view against a scripted service, and checks
 * both what the panel sends and what it then shows, enables or hands to its owner. A test scripts
 * its replies first, then calls open(), which shows the holder for a category and lets the first
 * options load finish. Later steps act on the controls, settle the loop and read the recorded
 * requests by position. Options and count requests are recorded under separate paths, so index 0
 * of the options path is the load made by open(), while index 0 of the count path is the first
 * count asked for later.
 */
#include "goods/catalogue/GoodsFilterView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsFilterCell.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsFilterListModel.h"
#include "goods/catalogue/GoodsStyleCell.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/Switch.h"

namespace {

constexpr const char* kOptions = "/api/search/filter_lists";
constexpr const char* kCount = "/api/search/filter_lists_num";

// Keeps every filter handed over, so a test can count the confirmations and also look at a filter
// again after the panel has changed.
struct GoodsListOwner : GoodsFilterViewDelegate {
    std::vector<std::shared_ptr<GoodsFilterListModel>> filters;
    void GoodsFilterSelected(const std::shared_ptr<GoodsFilterListModel>& filter) override {
        filters.push_back(filter);
    }
};

// The brands get the ids b1, b2 and so on, so list index 2 is b3. goodsNum is a raw JSON fragment
// with its own leading comma, which lets a test send the number as a number, as a string or not at
// all. boyInfo is a bare JSON value and its key is left out when it is empty.
std::string optionsReply(int brands, const std::string& goodsNum, const std::string& boyInfo = "") {
    std::string list;
    for (int i = 1; i <= brands; ++i) {
        list += (i > 1 ? "," : "") + std::string(R"({"id":"b)") + std::to_string(i) +
                R"(","name":"品牌)" + std::to_string(i) + R"("})";
    }
    return R"({"errCode":200,"errMsg":"","data":{"brand_list":[)" + list +
           R"(],"kind_list":[{"id":"k1","name":"简约"},{"id":"k2","name":"商务"}],)"
           R"("attr_list":[{"title":"颜色","list":["白色","黑色"]}])" +
           (boyInfo.empty() ? "" : R"(,"boy_info":)" + boyInfo) + goodsNum + "}}";
}

std::string countReply(const std::string& count) {
    return R"({"errCode":200,"errMsg":"","data":{"goods_num":")" + count + R"("}})";
}

// The panel holds its delegate weakly, so the fixture has to keep the owner alive for the length
// of the test.
class GoodsFilterViewTest : public GoodsCatalogueTest {
protected:
    // The holder on the window, hidden, then opened on a category.
    void open(const std::string& tid, const std::string& customer = "") {
        holder = sys::View::make<GoodsFilterDisplayView>(window()->bounds());
        holder->setDelegate(owner);
        window()->addSubview(holder);
        holder->viewShow(false, false);
        // The customer is set before the showing call because the first options request must
        // already carry it as uuid.
        if (!customer.empty()) holder->setCustomerID(customer);
        holder->setTmpTid(tid);
        holder->viewShow(true, true);
        settle();
        // Moves the clock past the opening slide, so the tests start with the holder at rest.
        clock().advance(1);
    }
    GoodsFilterView& panel() const { return *holder->filterView(); }
    // An absent key gives nullopt and a key sent with no value gives "". The tests rely on the
    // difference: EXPECT_FALSE means the key was not sent, a comparison with "" means it was sent
    // empty.
    std::optional<std::string> sent(const char* path, std::size_t index, const char* key) const {
        return service.requests("POST", path).at(index).formValue(key);
    }
    std::shared_ptr<GoodsFilterDisplayView> holder;
    std::shared_ptr<GoodsListOwner> owner = std::make_shared<GoodsListOwner>();
};

TEST_F(GoodsFilterViewTest, TheMansSizeFiltersOnlyOnceTheRowExists) {
    // Height comes as a number and weight as a string on purpose; both must end up as plain text
    // in the request and in the cell.
    service.reply("POST", kOptions,
                  optionsReply(3, R"(,"goods_num":12)", R"({"height":180,"weight":"72"})"));
    service.reply("POST", kCount, countReply("4"));
    open("101", "1001");
    EXPECT_EQ(sent(kOptions, 0, "uuid"), "1001");
    EXPECT_EQ(sent(kOptions, 0, "tid"), "101");
    EXPECT_EQ(sent(kOptions, 0, "token"), kToken);
    EXPECT_FALSE(sent(kOptions, 0, "height")) << "no row yet";
    EXPECT_FALSE(sent(kOptions, 0, "bid")) << "the options carry no brands";
    EXPECT_EQ(panel().resultLabel()->text(), "有12件商品");

    ASSERT_EQ(panel().model()->selectorsArray().size(), 1u);
    EXPECT_TRUE(panel().model()->selectorsArray()[0]->isON());
    // Reporting an attribute change is enough to ask for a count. By now the reply has created the
    // switch row, and it starts on, so this request carries the man's size.
    panel().GoodsAttributeViewSelected(*panel().attributeView());
    settle();
    EXPECT_EQ(sent(kCount, 0, "height"), "180");
    EXPECT_EQ(sent(kCount, 0, "weight"), "72");
    EXPECT_FALSE(sent(kCount, 0, "uuid"));
    EXPECT_EQ(panel().resultLabel()->text(), "有4件商品");

    const auto cell = std::dynamic_pointer_cast<GoodsFilterSelectorCell>(
        panel().collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->detailLabel()->text(), "180cm 72kg");
    cell->switchButton()->setOn(false);
    cell->switchButton()->sendActions(sys::ControlEvent::ValueChanged);
    settle();
    ASSERT_EQ(service.requests("POST", kOptions).size(), 2u);
    // With the row present but off, the size keys are sent empty, unlike the first load, which
    // left height out altogether.
    EXPECT_EQ(sent(kOptions, 1, "height"), "");
    EXPECT_EQ(sent(kOptions, 1, "weight"), "");
    EXPECT_EQ(sent(kOptions, 1, "uuid"), "");
    // The second reply carries boy_info again, and a row rebuilt from it would start on. The
    // reload has to keep the existing row for the user's choice to survive.
    EXPECT_FALSE(panel().model()->selectorsArray()[0]->isON()) << "the row the user flipped";
}

TEST_F(GoodsFilterViewTest, ASliderReleaseCountsThePriceRangeAndTheLatestCountWins) {
    service.reply("POST", kOptions, optionsReply(2, R"(,"goods_num":"9")"));
    // The reply echoes the request's minprice as the count, so the count shown tells which request
    // it answers.
    service.reply("POST", kCount, [](const testing::RecordedRequest& request) {
        return testing::FakeReply{countReply(request.formValue("minprice").value_or("?"))};
    });
    open("101");
    EXPECT_EQ(panel().priceLabel()->text(), "￥0 ~ ￥2000");
    EXPECT_FALSE(sent(kOptions, 0, "height")) << "no customer, no size keys";
    panel().slider()->setLowerValue(133);
    panel().slider()->setUpperValue(868);
    panel().slider()->sendActions(sys::ControlEvent::ValueChanged);
    // Each end goes to the nearest step: 133 becomes 130 and 868 becomes 870.
    EXPECT_EQ(panel().priceLabel()->text(), "￥130 ~ ￥870") << "in steps of 10";
    panel().slider()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    EXPECT_EQ(sent(kCount, 0, "minprice"), "130");
    EXPECT_EQ(sent(kCount, 0, "maxprice"), "870");
    EXPECT_EQ(sent(kCount, 0, "bid"), "");
    EXPECT_EQ(panel().count(), "130");

    // Two counts in flight: whichever reply comes last, the later choice's count stays.
    service.hold("POST", kCount);
    panel().slider()->setLowerValue(200);
    panel().sliderValueChangedDidEnd();
    panel().slider()->setLowerValue(300);
    panel().sliderValueChangedDidEnd();
    // Both requests must be waiting before the release, otherwise the replies would not compete.
    // They echo 200 and 300, and only 300 belongs to the latest choice.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kCount) == 2; }));
    service.release("POST", kCount);
    settle();
    EXPECT_EQ(panel().count(), "300");

    // An options load answered after a newer count does not bring its older count back.
    service.hold("POST", kOptions);
    panel().requestData();
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("POST", kOptions) == 1; }));
    panel().slider()->setLowerValue(400);
    panel().sliderValueChangedDidEnd();
    // Waits for the count itself, since the options request is still held at this point.
    ASSERT_TRUE(loop().runUntil([&] { return panel().count() == "400"; }));
    // The held options reply carries a goods_num of 9. Its request is older than the count that
    // gave 400, so its options may be taken but not its number.
    service.release("POST", kOptions);
    settle();
    EXPECT_EQ(panel().count(), "400");
}

TEST_F(GoodsFilterViewTest, ConfirmHandsOverOnlyACountAboveZeroAsTheOwnersOwnCopy) {
    // Three forms of the count: zero, missing and a numeric string. A missing count leaves the
    // label empty and the button pink, yet confirming still shows the message and hands nothing
    // over.
    struct Case {
        const char* goodsNum;
        const char* label;
        bool grey;
        bool handedOver;
    };
    const Case cases[] = {
        {R"(,"goods_num":0)", "有0件商品", true, false},
        {"", "", false, false},
        {R"(,"goods_num":"3")", "有3件商品", false, true},
    };
    for (const Case& c : cases) {
        service.reply("POST", kOptions, optionsReply(2, c.goodsNum));
        owner->filters.clear();
        open(c.label);
        EXPECT_EQ(panel().resultLabel()->text(), c.label);
        EXPECT_EQ(panel().confirmButton()->backgroundColor(),
                  c.grey ? sys::Color::rgb255(197, 197, 197) : sys::Color::rgb255(255, 100, 165));
        panel().confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
        loop().runUntilIdle();
        EXPECT_EQ(owner->filters.size(), c.handedOver ? 1u : 0u) << c.goodsNum;
        EXPECT_EQ(shows("共有0件商品，请重新选择"), !c.handedOver) << c.goodsNum;
        // Time has to pass here, or the message of the second case could still be up when the
        // third expects none.
        clock().advance(2);
        holder->removeFromSuperview();
    }
    // The list is cleared for each case, so this is the filter of the last one. The holder has
    // left the window, but the fixture still owns it and its panel keeps working.
    const auto confirmed = owner->filters.at(0);
    service.reply("POST", kCount, countReply("1"));
    panel().GoodesFilterCellSelected(panel().model()->brandList()[0]);
    settle();
    EXPECT_EQ(panel().selBrandArray().size(), 1u);
    EXPECT_TRUE(confirmed->brandList().empty()) << "a later change stays in the panel";
}

TEST_F(GoodsFilterViewTest, BrandsUnfoldThirtyAtATimeAndAreSentInTheOrderChosen) {
    service.reply("POST", kOptions, optionsReply(35, R"(,"goods_num":"50")"));
    service.reply("POST", kCount, countReply("7"));
    open("1");
    const auto grid = panel().collectionView();
    EXPECT_EQ(grid->numberOfItemsInSection(GoodsFilterView::kBrandSection), 9);
    panel().goodsFilterFooterMoreViewClick(
        *std::make_shared<GoodsFilterFooterMoreView>(sys::Rect{0, 0, 250, 35}));
    // One click adds thirty to the nine shown, which makes 39 and is capped at the 35 brands there
    // are.
    EXPECT_EQ(grid->numberOfItemsInSection(GoodsFilterView::kBrandSection), 35);
    sys::CollectionViewFlowLayout& layout = *grid->collectionViewLayout();
    EXPECT_EQ(panel().referenceSizeForFooterInSection(*grid, layout, 2).height, 0)
        << "all brands listed: no more footer";
    panel().goodesFilterFoldClickOfSection(GoodsFilterView::kBrandSection);
    EXPECT_EQ(grid->numberOfItemsInSection(GoodsFilterView::kBrandSection), 9);

    // The choice after each tap is b3, then b3,b1, then b1, then b1,b2. Settling between taps
    // gives each its own count request, so counts[1] and counts[3] show the second and fourth
    // states.
    for (const std::int64_t item : {2, 0, 2, 1}) {
        const auto cell = std::dynamic_pointer_cast<GoodsFilterCell>(
            grid->cellForItemAtIndexPath({GoodsFilterView::kBrandSection, item}));
        ASSERT_TRUE(cell);
        cell->touchesEnded({});
        settle();
    }
    const auto counts = service.requests("POST", kCount);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[1].formValue("bid"), "b3,b1");
    EXPECT_EQ(counts[3].formValue("bid"), "b1,b2") << "b3 was tapped off again";
    EXPECT_FALSE(panel().model()->brandList()[2]->isSel());
}

TEST_F(GoodsFilterViewTest, AStyleReloadKeepsPriceAndAttributesAndResetAsksForTheDefaults) {
    service.reply("POST", kOptions, optionsReply(3, R"(,"goods_num":"6")"));
    service.reply("POST", kCount, countReply("2"));
    open("101");
    // No slider event is sent; the reload must read the price from the slider when it builds its
    // request.
    panel().slider()->setLowerValue(100);
    panel().attributeView()->attributeViewArray()[0]->options()[1]->touchesEnded({});
    settle();
    panel().GoodesFilterCellSelected(panel().model()->brandList()[0]);
    settle();

    // Looks the cell up anew for each tap, because the tap before it reloaded the list.
    const auto styleCell = [&](std::int64_t item) {
        return std::dynamic_pointer_cast<GoodsStyleCell>(
            panel().collectionView()->cellForItemAtIndexPath(
                {GoodsFilterView::kStyleSection, item}));
    };
    styleCell(0)->touchesEnded({});
    settle();
    styleCell(1)->touchesEnded({});
    settle();
    const auto loads = service.requests("POST", kOptions);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[1].formValue("kid"), "k1");
    EXPECT_EQ(loads[2].formValue("kid"), "k2");
    EXPECT_EQ(loads[2].formValue("minprice"), "100");
    EXPECT_EQ(loads[2].formValue("attr"), "黑色");
    EXPECT_FALSE(panel().model()->styleList()[0]->isSel()) << "one style at a time";
    EXPECT_TRUE(panel().model()->styleList()[1]->isSel());
    EXPECT_EQ(panel().slider()->lowerValue(), 100) << "kept by the reload";
    EXPECT_EQ(panel().attributeView()->getAttributes().size(), 1u);
    EXPECT_TRUE(panel().selBrandArray().empty()) << "the brand choice is cleared";

    styleCell(1)->touchesEnded({});
    settle();
    EXPECT_EQ(service.requests("POST", kOptions).at(3).formValue("kid"), "")
        << "the chosen style again clears it";

    // Moves the upper end too, so the range is 100 to 500 and reset has both ends to restore. The
    // defaults must be back before the request is built, as it is made from the current choice.
    panel().slider()->setUpperValue(500);
    panel().resetButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    const auto reset = service.requests("POST", kOptions).back();
    EXPECT_EQ(reset.formValue("minprice"), "0");
    EXPECT_EQ(reset.formValue("maxprice"), "2000");
    EXPECT_EQ(reset.formValue("attr"), "");
    EXPECT_EQ(reset.formValue("kid"), "");
    EXPECT_EQ(panel().priceLabel()->text(), "￥0 ~ ￥2000");
    EXPECT_TRUE(panel().attributeView()->getAttributes().empty());
}

TEST_F(GoodsFilterViewTest, AFailedLoadDropsTheOptionsAndTheCountAndBlocksConfirm) {
    service.reply("POST", kOptions, optionsReply(3, R"(,"goods_num":"6")"));
    open("101");
    EXPECT_TRUE(panel().confirmButton()->isEnabled());
    // The failure is an error code in the reply body. The successful load before it proves that
    // the button was enabled and that the failure disabled it.
    service.reply("POST", kOptions, R"({"errCode":500,"errMsg":"忙"})");
    panel().requestData();
    settle();
    EXPECT_FALSE(panel().model());
    EXPECT_EQ(panel().collectionView()->numberOfItemsInSection(GoodsFilterView::kBrandSection), 0);
    EXPECT_EQ(panel().resultLabel()->text(), "");
    EXPECT_FALSE(panel().confirmButton()->isEnabled());
    EXPECT_EQ(panel().confirmButton()->backgroundColor(), sys::Color::rgb255(197, 197, 197));
}

TEST_F(GoodsFilterViewTest, TheHolderReloadsOnlyForAnotherCategoryAndTheStripHidesIt) {
    service.reply("POST", kOptions, optionsReply(3, R"(,"goods_num":"6")"));
    open("101");
    EXPECT_EQ(holder->frame().x(), 0);
    EXPECT_FALSE(holder->alphaView()->isHidden());
    tapAt({200, 300});  // inside the panel
    EXPECT_TRUE(holder->isShown());
    tapAt({30, 300});  // the dimmed strip
    EXPECT_FALSE(holder->isShown());
    clock().advance(1);
    // Hiding shifts x by the frame's height, not its width.
    EXPECT_EQ(holder->frame().x(), holder->frame().height());

    holder->viewShow(true, false);
    settle();
    EXPECT_EQ(service.requests("POST", kOptions).size(), 1u) << "the same category keeps all";
    holder->viewShow(false, false);
    holder->setTmpTid("102");
    holder->viewShow(true, false);
    settle();
    ASSERT_EQ(service.requests("POST", kOptions).size(), 2u);
    EXPECT_EQ(sent(kOptions, 1, "tid"), "102");
}

// Each call moves the holder one height from its present x instead of to a fixed place. From 0,
// two hides give h and 2h, and two shows bring it back through h to 0, so shows and hides have to
// balance.
TEST_F(GoodsFilterViewTest, ShowAndHideMoveTheHolderFromWhereItStands) {
    service.reply("POST", kOptions, optionsReply(3, R"(,"goods_num":"6")"));
    open("101");
    const double h = holder->frame().height();
    const std::pair<bool, double> steps[] = {{false, h}, {false, 2 * h}, {true, h}, {true, 0}};
    for (const auto& [show, x] : steps) {
        holder->viewShow(show, true);
        clock().advance(1);
        EXPECT_EQ(holder->frame().x(), x) << (show ? "show" : "hide");
    }
}

}  // namespace
