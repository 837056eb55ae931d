#pragma once

#include <memory>

#include "platform/uikit/TableView.h"

// A grouped table filling `root` and resizing with it, with its data source and delegate and a
// clear background view: the list of the account's pickers and editors.
std::shared_ptr<sys::TableView> addGroupedTable(sys::View& root,
                                                std::weak_ptr<sys::TableViewDataSource> dataSource,
                                                std::weak_ptr<sys::TableViewDelegate> delegate);
