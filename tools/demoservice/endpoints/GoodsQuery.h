#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// A WHERE clause over the goods (as "g") and its bound values, built from the catalogue's
// filter form one condition at a time: the goods list and the filter's count narrow alike.
class GoodsQuery {
public:
    // The goods of a category: a second-level tid, a first-level tid (its children's goods)
    // or "" for every goods.
    explicit GoodsQuery(const std::string& tid);

    // "bid", "kid", "minprice", "maxprice", "attr", "height", "weight" of the request; an
    // empty or unreadable value does not narrow.
    void narrowByForm(const ApiRequest& request, bool withBrands);

    std::string where() const { return clauses_.empty() ? "1" : clauses_; }
    const std::vector<sys::Value>& values() const { return values_; }
    std::string count(Store& store) const;

private:
    void add(const std::string& clause, const std::vector<sys::Value>& values);

    std::string clauses_;
    std::vector<sys::Value> values_;
};

}  // namespace demoservice
