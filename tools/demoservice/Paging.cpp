/*
 * Maps a numeric offset cursor to one page of a reply: the constructor reads and checks the
 * cursor, and page() drops the extra row that limit() asked for after using it to choose the next
 * cursor.
 */
#include "tools/demoservice/Paging.h"

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"

namespace demoservice {

Paging::Paging(const ApiRequest& request, std::int64_t pageSize)
    : pageSize_(pageSize), offset_(request.integer("nextpage", 0)) {
    if (offset_ < 0) throw ApiError(kBadRequest, "nextpage 无效");
}

sys::Value Paging::page(const std::vector<Row>& rows,
                        const std::function<sys::Value(const Row&)>& item) const {
    auto list = std::make_shared<sys::Array>();
    // With pageSize 10 and offset 20, 11 rows give "30"; 10 rows give "0".
    const bool more = static_cast<std::int64_t>(rows.size()) > pageSize_;
    for (std::size_t i = 0; i < rows.size() && static_cast<std::int64_t>(i) < pageSize_; ++i) {
        list->push_back(item(rows[i]));
    }
    return sys::Value::dictionary(
        {{"list", list}, {"nextpage", more ? std::to_string(offset_ + pageSize_) : "0"}});
}

}  // namespace demoservice
