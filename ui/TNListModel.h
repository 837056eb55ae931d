#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Object.h"
#include "shell/TNDataWrapper.h"
#include "ui/TNModelItem.h"

// The paged list model behind every list screen: the items in display order, the paging
// cursor, and parseData, which turns one reply into items. One section.
class TNListModel : public sys::Object {
public:
    using Items = std::vector<std::shared_ptr<TNModelItem>>;

    // A new model of the class registered under the name; a plain TNListModel when none is.
    static std::shared_ptr<TNListModel> createNamed(const std::string& className);

    Items& modelItemArray() { return items_; }
    const Items& modelItemArray() const { return items_; }
    void setModelItemArray(Items items) { items_ = std::move(items); }

    // The cursor to send as "nextpage": "0" unless a non-empty cursor is stored.
    std::string nextPage() const;
    // None and "" are allowed; none also ends paging after a failed request.
    void setNextPage(std::optional<std::string> cursor) { cursor_ = std::move(cursor); }
    // A stored cursor that is neither empty nor "0".
    virtual bool hasMoreData() const;

    virtual std::int64_t numOfSections() const { return 1; }
    virtual std::int64_t numOfRowsInSection(std::int64_t section) const;
    // The item at the row (the section is not looked at); null past the end.
    virtual std::shared_ptr<TNModelItem> itemForIndexPath(std::int64_t section,
                                                          std::int64_t row) const;
    virtual sys::Value dataOfHeaderForSection(std::int64_t) const { return {}; }
    virtual sys::Value dataOfFooterForSection(std::int64_t) const { return {}; }

    // Reads one reply envelope; type 0 is a refresh, 1 the next page. The base reads nothing.
    virtual bool parseData(const TNDataWrapper& reply, std::int64_t type);

protected:
    // The standard page: a refresh (type 0) clears the items; "data"."nextpage" becomes the
    // cursor; each object of "data"."list" becomes an `Item` appended in order. Returns the
    // "data" wrapper for models that read more of it.
    template <class Item>
    TNDataWrapper parseListPage(const TNDataWrapper& reply, std::int64_t type) {
        static_assert(std::is_base_of_v<TNModelItem, Item>);
        if (type == 0) items_.clear();
        const TNDataWrapper data = reply.getDataWrapperForKey("data");
        setNextPage(data.getStringForKey("nextpage"));
        const TNDataWrapper list = data.getDataWrapperForKey("list");
        const auto count = static_cast<std::int64_t>(list.count());
        for (std::int64_t i = 0; i < count; ++i) {
            auto item = std::make_shared<Item>();
            item->parseData(list.getDataWrapperForIndex(i));
            items_.push_back(std::move(item));
        }
        return data;
    }

private:
    Items items_;
    std::optional<std::string> cursor_;
};
