#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Object.h"
#include "ui/GlobalConfig.h"

// Key-value model base: properties are set by name from a dictionary, and names the model has
// no property for are ignored. Subclasses publish their properties by overriding
// setValueForKey with a sys::KeyValueCoding::Table and handing unknown keys to their parent.
class BaseModel : public sys::Object {
public:
    // Sets every entry of the dictionary by key. (Construction cannot reach the subclass's
    // properties, so models are made first and filled here; modelWithDictionary does both.)
    void initWithDictionary(const sys::Dictionary& dictionary);

    // Sets the property named `key`. The base has none and passes every key on.
    virtual void setValueForKey(const sys::Value& value, std::string_view key);
    // A key without a property: ignored.
    virtual void setValueForUndefinedKey(const sys::Value& value, std::string_view key);

    // A new model of class `Model` filled from the dictionary.
    template <class Model>
    static std::shared_ptr<Model> modelWithDictionary(const sys::Dictionary& dictionary) {
        static_assert(std::is_base_of_v<BaseModel, Model>);
        auto model = std::make_shared<Model>();
        model->initWithDictionary(dictionary);
        return model;
    }

    // One model of class `Model` per non-empty dictionary in `array`, in order; every other
    // element is skipped. Anything but an array gives an empty list.
    template <class Model>
    static std::vector<std::shared_ptr<Model>> converToModelArray(const sys::Value& array) {
        std::vector<std::shared_ptr<Model>> models;
        const auto elements = array.asArray();
        if (!elements) return models;
        for (const sys::Value& element : *elements) {
            if (GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(element)) {
                models.push_back(modelWithDictionary<Model>(*element.asDictionary()));
            }
        }
        return models;
    }
};
