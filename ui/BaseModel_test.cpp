/*
 * Checks filling models from dictionaries, with one model defined here and one from the
 * application. Keys travel from initWithDictionary to the model's own table, then up to the base,
 * and those nobody claims end in the undefined-key hook. The last test covers turning an array
 * into a list of models.
 */
#include "ui/BaseModel.h"

#include <gtest/gtest.h>

#include "platform/uikit/KeyValueCoding.h"
#include "ui/CommonModelItem.h"

namespace {

// Records the keys that matched no property, so a test can see what would otherwise vanish
// silently.
class CategoryModel : public BaseModel {
public:
    std::string title;
    std::int64_t cid = 0;
    std::vector<std::string> undefinedKeys;

    void setValueForKey(const sys::Value& value, std::string_view key) override {
        // Static, so the table is built on the first call and shared by all instances.
        static const sys::KeyValueCoding::Table<CategoryModel> table{
            {"title", sys::KeyValueCoding::property(&CategoryModel::title)},
            {"cid", sys::KeyValueCoding::property(&CategoryModel::cid)},
        };
        // An unclaimed key goes to the base, whose virtual call comes back to this class's
        // setValueForUndefinedKey.
        if (!table.setValue(*this, key, value)) BaseModel::setValueForKey(value, key);
    }
    void setValueForUndefinedKey(const sys::Value& value, std::string_view key) override {
        undefinedKeys.emplace_back(key);
        BaseModel::setValueForUndefinedKey(value, key);
    }
};

TEST(BaseModelTest, DictionaryKeysWithoutAPropertyAreIgnored) {
    // The text "12" is converted to the integer 12 on its way into the property.
    const auto model = BaseModel::modelWithDictionary<CategoryModel>(
        sys::Dictionary{{"title", "外套"}, {"unknown", 1}, {"cid", "12"}});
    EXPECT_EQ(model->title, "外套");
    EXPECT_EQ(model->cid, 12);
    EXPECT_EQ(model->undefinedKeys, std::vector<std::string>{"unknown"});
}

TEST(BaseModelTest, InheritedPropertiesAreSetThroughTheParentsTable) {
    CommonModelItem item;
    // Conversion works both ways: the number 9 becomes the text "9", and the text "4" becomes the
    // number 4.
    item.initWithDictionary(
        sys::Dictionary{{"id", 9}, {"name", "n"}, {"isSel", true}, {"serialNum", "4"}, {"x", 1}});
    EXPECT_EQ(item.id(), "9");
    EXPECT_EQ(item.name(), "n");
    EXPECT_TRUE(item.isSel());
    EXPECT_EQ(item.serialNum(), 4);
}

TEST(BaseModelTest, ConvertsOnlyNonEmptyDictionariesInOrder) {
    // Of five elements, the text, the empty dictionary and the null are dropped, which leaves "a"
    // and "b".
    const auto input = sys::Value::array({sys::Value::dictionary({{"title", "a"}}), "text",
                                          sys::Value::dictionary(), sys::Value::null(),
                                          sys::Value::dictionary({{"title", "b"}})});
    const auto models = BaseModel::converToModelArray<CategoryModel>(input);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->title, "a");
    EXPECT_EQ(models[1]->title, "b");

    EXPECT_TRUE(BaseModel::converToModelArray<CategoryModel>(sys::Value()).empty());
    EXPECT_TRUE(BaseModel::converToModelArray<CategoryModel>(sys::Value::array()).empty());
    // A single dictionary is not treated as an array of one, even though it could fill a model.
    EXPECT_TRUE(
        BaseModel::converToModelArray<CategoryModel>(sys::Value::dictionary({{"title", "a"}}))
            .empty());
}

}  // namespace
