#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"

class SceneLinkCustomModelItem;

// Base of the request managers that load the goods lists of the detail screens. Managers are
// made with std::make_shared: a running request holds its manager weakly.
class RequestManager : public std::enable_shared_from_this<RequestManager> {
public:
    using Entries = std::vector<std::shared_ptr<SceneLinkCustomModelItem>>;
    // (success, the entries, the error); called once, on the main thread.
    using ListBlock =
        std::function<void(bool success, const Entries& list, std::optional<sys::Error> error)>;

    virtual ~RequestManager() = default;

    // The base loads nothing: it answers at once with no success, no list and no error.
    virtual void requestDataWithCompletionBlock(ListBlock block);
};
