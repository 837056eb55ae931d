#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ApiRequest.h"

namespace demoservice {

// The client's cursor paging: it sends "nextpage" ("0" or nothing for the first page, then the
// cursor of the previous reply) and reads "data"."list" and "data"."nextpage", asking for more
// while the cursor is neither empty nor "0". The cursor here is the offset of the next page.
//
//   const Paging paging(request, 10);
//   auto rows = store.query("SELECT ... LIMIT ? OFFSET ?", {..., paging.limit(), paging.offset()});
//   return ApiReply::success(paging.page(rows, toJson));
class Paging {
public:
    // ApiError 400 when "nextpage" is neither empty nor a non-negative whole number.
    Paging(const ApiRequest& request, std::int64_t pageSize);

    std::int64_t offset() const { return offset_; }
    // One row more than a page, to tell whether another page follows.
    std::int64_t limit() const { return pageSize_ + 1; }

    // {"list": the page's rows through `item`, "nextpage": the next cursor, or "0" at the end}.
    sys::Value page(const std::vector<Row>& rows,
                    const std::function<sys::Value(const Row&)>& item) const;

private:
    std::int64_t pageSize_;
    std::int64_t offset_ = 0;
};

}  // namespace demoservice
