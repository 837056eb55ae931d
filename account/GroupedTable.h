#pragma once

#include <memory>

#include "platform/uikit/TableView.h"

// A grouped table filling `root` and resizing with it, with its data source and delegate and a
// clear background view: the list of the account's pickers and editors.
std::shared_ptr<sys::TableView> addGroupedTable(sys::View& root,
                                                std::weak_ptr<sys::TableViewDataSource> dataSource,
                                                std::weak_ptr<sys::TableViewDelegate> delegate);

// The same with `owner` as both data source and delegate.
template <class Owner>
std::shared_ptr<sys::TableView> addGroupedTable(sys::View& root,
                                                const std::shared_ptr<Owner>& owner) {
    return addGroupedTable(root, std::static_pointer_cast<sys::TableViewDataSource>(owner),
                           std::static_pointer_cast<sys::TableViewDelegate>(owner));
}
