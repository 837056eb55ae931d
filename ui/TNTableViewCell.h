#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/TableViewCell.h"

class TNModelItem;

// Base of the row cells the paged table screens create by class name. A cell class registers
// itself with TN_REGISTER_TABLE_CELL, which also records its cellHeight, so that the screen can
// ask a class it knows only by name for row heights without creating a cell.
class TNTableViewCell : public sys::TableViewCell {
public:
    using CellHeightFunction = std::optional<double> (*)(const std::shared_ptr<TNModelItem>& item,
                                                         std::int64_t cellWidth);

    using sys::TableViewCell::TableViewCell;

    // Stores the item and shows it (onReloadData).
    void setData(std::shared_ptr<TNModelItem> item);
    // Fills the cell's views from the item; the base does nothing.
    virtual void onReloadData(const std::shared_ptr<TNModelItem>& item) { (void)item; }
    const std::shared_ptr<TNModelItem>& modelItem() const { return modelItem_; }
    // Stores the item only.
    void setModelItem(std::shared_ptr<TNModelItem> item) { modelItem_ = std::move(item); }
    // Set by screens that want to hear of the buttons inside the cell.
    std::shared_ptr<sys::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<sys::Object> delegate) { delegate_ = std::move(delegate); }

    // The row height of the item in a table `cellWidth` wide; none (the base) reads as 0.
    // Every row cell class hides it with its own.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    // Registers a cell class under its name with the class registry and records its height.
    template <class Cell>
    static bool registerCellClass(std::string name, std::string parentName) {
        recordCellHeight(name, &Cell::cellHeight);
        return sys::ClassRegistry::registerClass<Cell>(std::move(name), std::move(parentName));
    }
    // The cellHeight of the named class (or of its nearest registered ancestor); none for a
    // name that is no registered cell class.
    static CellHeightFunction cellHeightFunction(std::string_view className);

private:
    static void recordCellHeight(const std::string& name, CellHeightFunction function);

    std::shared_ptr<TNModelItem> modelItem_;
    std::weak_ptr<sys::Object> delegate_;
};

// Registers table cell class Name, with parent Parent, at namespace scope of its .cpp file.
#define TN_REGISTER_TABLE_CELL(Name, Parent)                                               \
    [[maybe_unused]] static const bool SYS_REGISTRY_JOIN(tnRegisteredCell_, __COUNTER__) = \
        ::TNTableViewCell::registerCellClass<Name>(#Name, #Parent)
