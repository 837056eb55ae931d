/*
 * Checks how a filter model is read from reply JSON, how it builds its switch row, and how it
 * turns a choice into request parameters. The cases go through two helpers: optionsOf feeds the
 * model JSON text, and form turns its parameters back into text, so one string comparison covers
 * keys, values and their order. The last test holds the rule the panel relies on at confirmation:
 * later changes to the source's rows and brands must not show in a deep copy.
 */
#include "goods/catalogue/GoodsFilterListModel.h"

#include <gtest/gtest.h>

#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "goods/catalogue/StyleModelItem.h"
#include "platform/foundation/Json.h"

namespace {

// The decoded value is dereferenced without a check, so the text has to be a JSON object.
std::shared_ptr<GoodsFilterListModel> optionsOf(const char* json) {
    return GoodsFilterListModel::options(*sys::Json::decode(json)->asDictionary());
}

std::string form(const GoodsFilterListModel& filter) {
    return sys::Json::encode(std::make_shared<sys::Dictionary>(filter.filterForm()));
}

std::shared_ptr<BrandModelItem> brand(const char* id) {
    auto item = std::make_shared<BrandModelItem>();
    item->setId(id);
    return item;
}

TEST(GoodsFilterListModelTest, OptionsTakeObjectsOnlyAndTheMansSizeAsText) {
    // Of the three brand entries the string and the number are dropped, which leaves one. The
    // numeric id 3 reads as "3", and a selectorsArray in the JSON is ignored, because
    // setupSelectorData builds the rows.
    const auto options = optionsOf(R"({"brand_list":[{"id":"b1","name":"素简","logo":"l"},"x",7],
        "kind_list":[{"id":3,"name":"商务"}],"attr_list":[{"title":"颜色","list":["白色"]}],
        "boy_info":{"height":180,"weight":"72"},"goods_num":5,"selectorsArray":[1]})");
    ASSERT_EQ(options->brandList().size(), 1u);
    EXPECT_EQ(options->brandList()[0]->logo(), "l");
    ASSERT_EQ(options->styleList().size(), 1u);
    EXPECT_EQ(options->styleList()[0]->id(), "3");
    EXPECT_EQ(options->AttributeList().size(), 1u);
    EXPECT_EQ(options->customerHeight(), "180") << "a number reads as its text";
    EXPECT_EQ(options->customerWeight(), "72");
    EXPECT_TRUE(options->selectorsArray().empty());

    struct Case {
        const char* json;
        std::optional<std::string> height;
    };
    // Absence and bad shape differ: without boy_info the height stays unset, while a null, a plain
    // string or an object lacking a height gives an empty one.
    const Case cases[] = {
        {R"({"brand_list":null})", std::nullopt},
        {R"({"boy_info":null})", ""},
        {R"({"boy_info":"180cm"})", ""},
        {R"({"boy_info":{"weight":"70"}})", ""},
    };
    for (const Case& c : cases) {
        const auto parsed = optionsOf(c.json);
        EXPECT_TRUE(parsed->brandList().empty()) << c.json;
        EXPECT_EQ(parsed->customerHeight(), c.height) << c.json;
    }
}

TEST(GoodsFilterListModelTest, TheSwitchRowShowsTheMansSizeWhenThereIsAHeight) {
    struct Case {
        const char* boyInfo;
        const char* detail;
        bool on;
    };
    // The height alone decides: an empty weight still gives an enabled row, with the space left
    // after 175cm and no kg, while a weight without a height leaves the row off and disabled.
    const Case cases[] = {
        {R"({"height":"175","weight":"65"})", "175cm 65kg", true},
        {R"({"height":"175","weight":""})", "175cm ", true},
        {R"({"height":"","weight":"65"})", "未关联男生信息", false},
        {R"("none")", "未关联男生信息", false},
    };
    for (const Case& c : cases) {
        const auto options = optionsOf((std::string(R"({"boy_info":)") + c.boyInfo + "}").c_str());
        options->setupSelectorData();
        EXPECT_TRUE(options->selectorsArray().empty()) << "no customer, no row";
        options->setShowHeightSelector(true);
        options->setupSelectorData();
        ASSERT_EQ(options->selectorsArray().size(), 1u);
        const auto& row = *options->selectorsArray()[0];
        EXPECT_EQ(row.title(), "按身高体重筛选： ");
        EXPECT_EQ(row.detailContent(), c.detail) << c.boyInfo;
        EXPECT_EQ(row.isON(), c.on) << c.boyInfo;
        EXPECT_EQ(row.isEnable(), c.on) << c.boyInfo;
        EXPECT_EQ(row.key(), "customerinfo");
    }
}

TEST(GoodsFilterListModelTest, TheFilterFormOfAChoice) {
    GoodsFilterListModel empty;
    empty.setLowerPrice("0");
    empty.setUpperPrice("2000");
    EXPECT_EQ(form(empty), R"({"bid":"","kid":"","minprice":"0","maxprice":"2000","attr":""})");

    GoodsFilterListModel chosen;
    chosen.setBrandList({brand("b2"), brand("b1")});
    auto style = std::make_shared<StyleModelItem>();
    style->setId("5");
    chosen.setStyleList({style});
    chosen.setAttributeList({sys::Value("白色"), sys::Value("夏季")});
    chosen.setCustomerHeight("180");
    auto row = std::make_shared<SelectorModelItem>();
    row->setKey("customerinfo");
    row->setIsON(true);
    auto other = std::make_shared<SelectorModelItem>();
    other->setKey("kid");  // the style's key wins over a row's
    chosen.setSelectorsArray({row, other});
    EXPECT_EQ(
        form(chosen),
        R"({"height":"180","kid":"5","bid":"b2,b1","minprice":"","maxprice":"","attr":"白色,夏季"})")
        << "brands in the order chosen; an unset weight sends no key";

    // The filter holds this same row object, so the flip reaches the next filterForm call without
    // setting the array again.
    row->setIsON(false);
    EXPECT_EQ(chosen.filterForm().get("height").asString(), "");
    EXPECT_EQ(chosen.filterForm().get("weight").asString(), "") << "off: both sent empty";
}

TEST(GoodsFilterListModelTest, AConfirmedCopyDoesNotFollowThePanel) {
    auto panelBrands = std::vector{brand("b1")};
    auto row = std::make_shared<SelectorModelItem>();
    row->setKey("customerinfo");
    row->setIsON(true);
    GoodsFilterListModel choice;
    choice.setCustomerHeight("180");
    choice.setBrandList(panelBrands);
    choice.setSelectorsArray({row});
    const auto confirmed = choice.deepCopy();
    // Both changes go through shared pointers into objects the source still holds. A copy of the
    // pointers alone would now give an empty height and the bid "b9".
    row->setIsON(false);
    panelBrands[0]->setId("b9");
    EXPECT_EQ(confirmed->filterForm().get("height").asString(), "180");
    EXPECT_EQ(confirmed->filterForm().get("bid").asString(), "b1");
}

}  // namespace
