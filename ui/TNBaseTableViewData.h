#pragma once

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/uikit/IndexPath.h"

class TNModelItem;

// The optional hooks of the paged list screens (tables and collections alike). A screen
// overrides those it needs; the empty defaults stand for "not implemented".
class TNBaseTableViewData {
public:
    virtual ~TNBaseTableViewData() = default;

    // A page request has been handed to the request engine.
    virtual void TNBaseTableViewControllerRequestStart() {}
    // A successful reply has been parsed into the list model; the list is not reloaded yet
    // and a page request asked for here is dropped.
    virtual void TNBaseTableViewControllerRequestSuccess() {}
    // A page request failed. Called only when implementsRequestFailedWithError() says so, and
    // then in place of the error toast.
    virtual bool implementsRequestFailedWithError() const { return false; }
    virtual void TNBaseTableViewControllerRequestFailedWithError(const sys::Error& error) {
        (void)error;
    }
    // A tap on an item (not on a load-more row).
    virtual void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                       const sys::IndexPath& indexPath) {
        (void)item, (void)indexPath;
    }
};
