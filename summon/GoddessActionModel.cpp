/*
 * Copies one reply's data into the model and assigns all four fields, so nothing from an earlier
 * parse remains.
 */
#include "summon/GoddessActionModel.h"

#include "ui/BaseModel.h"

void GoddessActionModel::parseData(const TNDataWrapper& data) {
    count_ = data.getStringForKey("count");
    usercount_ = data.getStringForKey("usercount");
    status_ = data.getStringForKey("type") != "off";
    itemArray_ = BaseModel::converToModelArray<GodGrabModel>(data.getObjectForKey("list"));
}
