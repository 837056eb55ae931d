/*
 * Builds the grouped table that account screens share and hands it back already placed in the root
 * view.
 */
#include "account/GroupedTable.h"

std::shared_ptr<sys::TableView> addGroupedTable(sys::View& root,
                                                std::weak_ptr<sys::TableViewDataSource> dataSource,
                                                std::weak_ptr<sys::TableViewDelegate> delegate) {
    auto table = std::make_shared<sys::TableView>(root.bounds(), sys::TableViewStyle::Grouped);
    table->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    // Both are weak, so a screen that holds the table as well as serving it makes no ownership
    // cycle through them.
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    auto background = std::make_shared<sys::View>();
    background->setBackgroundColor(sys::Color::clear());
    table->setBackgroundView(background);
    root.addSubview(table);
    return table;
}
