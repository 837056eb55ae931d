/*
 * Holds the base row cell and the table that maps cell class names to height functions.
 * Registration fills the table, and screens query it by name without creating a cell.
 */
#include "ui/TNTableViewCell.h"

#include <map>
#include <mutex>

#include "ui/TNModelItem.h"

namespace {

// The heights of the cell classes, like the class registry a description of the program's
// classes filled at start-up, not state.
struct HeightTable {
    std::mutex mutex;
    std::map<std::string, TNTableViewCell::CellHeightFunction, std::less<>> functions;
};

HeightTable& heightTable() {
    static HeightTable table;
    return table;
}

}  // namespace

TN_REGISTER_TABLE_CELL(TNTableViewCell, TableViewCell);

void TNTableViewCell::setData(std::shared_ptr<TNModelItem> item) {
    // Stored first, so modelItem() already gives the new item inside onReloadData.
    modelItem_ = std::move(item);
    onReloadData(modelItem_);
}

// Static, so not overridden: a direct subclass that declares none records this one under its own
// name.
std::optional<double> TNTableViewCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                  std::int64_t cellWidth) {
    (void)item, (void)cellWidth;
    return std::nullopt;
}

void TNTableViewCell::recordCellHeight(const std::string& name, CellHeightFunction function) {
    HeightTable& table = heightTable();
    std::lock_guard lock(table.mutex);
    // Registering a name again replaces its earlier function.
    table.functions[name] = function;
}

TNTableViewCell::CellHeightFunction TNTableViewCell::cellHeightFunction(
    std::string_view className) {
    HeightTable& table = heightTable();
    std::lock_guard lock(table.mutex);
    // The first ancestor with an entry wins, so a class without one takes its parent's height.
    for (const std::string& name : sys::ClassRegistry::ancestry(className)) {
        if (auto it = table.functions.find(name); it != table.functions.end()) return it->second;
    }
    return nullptr;
}
