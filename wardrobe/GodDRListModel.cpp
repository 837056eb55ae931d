/*
 * Keeps two lists with a cursor each and lets type_ choose which one is read, counted and filled.
 * parseData() writes to the list type_ names, so a caller that wants a reply in the other list has
 * to switch the type around the call.
 */
#include "wardrobe/GodDRListModel.h"

#include "platform/uikit/ClassRegistry.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "wardrobe/DressRoomModelItem.h"

SYS_REGISTER_CLASS(GodDRListModel, TNListModel);

namespace {

// Anything but a dictionary yields a blank entry, not null.
std::shared_ptr<DressRoomModelItem> entryFrom(const sys::Value& object) {
    const auto dictionary = object.asDictionary();
    return dictionary ? BaseModel::modelWithDictionary<DressRoomModelItem>(*dictionary)
                      : std::make_shared<DressRoomModelItem>();
}

// Both an empty cursor and "0" mean the end; "2" means another page waits.
bool morePagesAfter(const std::string& cursor) {
    return !cursor.empty() && cursor != "0";
}

}  // namespace

bool GodDRListModel::hasMoreData() const {
    return morePagesAfter(type_ == kFans ? fansNextPage_ : mineNextPage_);
}

std::int64_t GodDRListModel::numOfRowsInSection(std::int64_t) const {
    return static_cast<std::int64_t>(shown().size());
}

std::shared_ptr<TNModelItem> GodDRListModel::itemForIndexPath(std::int64_t,
                                                              std::int64_t row) const {
    const Entries& entries = shown();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) return nullptr;
    return entries[static_cast<std::size_t>(row)];
}

bool GodDRListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    Entries& entries = arrayOf(type_);
    // The parameter is the kind of request, not the tab: 0 is a first page and replaces the list,
    // other values append.
    if (type == 0) entries.clear();
    const TNDataWrapper data = reply.getDataWrapperForKey("data");
    setNextPage(data.getStringForKey("nextpage"));
    // Read back, so a reply without a cursor leaves "0".
    nextPageOf(type_) = nextPage();
    if (type_ == kMine && type == 0) {
        myScene_ = entryFrom(data.getObjectForKey("shelves"));
        myCollection_ = entryFrom(data.getObjectForKey("collection"));
    }
    if (const auto list = data.getObjectForKey("list").asArray()) {
        for (const sys::Value& object : *list) {
            if (!object.isDictionary()) continue;
            auto entry = entryFrom(object);
            // Fans' rooms keep the default false.
            if (type_ == kMine) entry->setCanEdit(true);
            entries.push_back(std::move(entry));
        }
    }
    return true;
}
