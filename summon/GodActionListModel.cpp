/*
 * Turns one reply of a paged list into GodGrabModel items and stores the cursor for the next page.
 */
#include "summon/GodActionListModel.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GodActionListModel, TNListModel);

bool GodActionListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = reply.getDataWrapperForKey("data");
    // Cleared before the list is read, so a refresh whose reply has no list leaves no items; other
    // types append.
    if (type == 0) modelItemArray().clear();
    setNextPage(data.getStringForKey("nextpage"));
    const sys::Value list = data.getObjectForKey("list");
    if (const auto elements = list.asArray()) {
        for (const sys::Value& element : *elements) {
            if (const auto object = element.asDictionary()) {
                modelItemArray().push_back(BaseModel::modelWithDictionary<GodGrabModel>(*object));
            }
        }
    }
    return true;
}
