/*
 * Holds one section of items and a paging cursor; the base parseData reads nothing and reports
 * success.
 */
#include "ui/TNListModel.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(TNListModel, NSObject);

std::shared_ptr<TNListModel> TNListModel::createNamed(const std::string& className) {
    if (auto model = sys::ClassRegistry::create<TNListModel>(className)) return model;
    return std::make_shared<TNListModel>();
}

std::string TNListModel::nextPage() const {
    return cursor_ && !cursor_->empty() ? *cursor_ : "0";
}

// With "20" stored, nextPage gives "20" and there is more data; with none, "" or "0", nextPage
// gives "0" and paging stops.
bool TNListModel::hasMoreData() const {
    return cursor_ && !cursor_->empty() && *cursor_ != "0";
}

std::int64_t TNListModel::numOfRowsInSection(std::int64_t) const {
    return static_cast<std::int64_t>(items_.size());
}

std::shared_ptr<TNModelItem> TNListModel::itemForIndexPath(std::int64_t, std::int64_t row) const {
    // A negative row gives null too, checked before the cast to unsigned.
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
    return items_[static_cast<std::size_t>(row)];
}

bool TNListModel::parseData(const TNDataWrapper&, std::int64_t) {
    return true;
}
