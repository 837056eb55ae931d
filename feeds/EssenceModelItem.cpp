/*
 * Turns one feed entry into a typed record: parseData reads the integer under "type", and the
 * record class chosen by it parses the "content" object.
 */
#include "feeds/EssenceModelItem.h"

#include "feeds/EssenceAssistantModel.h"
#include "feeds/NineCellModel.h"
#include "feeds/OmnibusModel.h"
#include "shell/TNDataWrapper.h"

namespace {

template <class Record>
std::shared_ptr<Record> recordOf(const TNDataWrapper& content) {
    auto record = std::make_shared<Record>();
    record->parseData(content);
    return record;
}

}  // namespace

void EssenceModelItem::parseData(const TNDataWrapper& data) {
    type_ = data.getIntegerForKey("type");
    const TNDataWrapper content = data.getDataWrapperForKey("content");
    switch (type_) {
        case EssenceItemTypeOmnibus:
            omnibusItem_ = recordOf<OmnibusModel>(content);
            break;
        case EssenceItemTypeAssistant:
            assistantItem_ = recordOf<EssenceAssistantModel>(content);
            break;
        case EssenceItemTypeNineCell:
            nineItem_ = recordOf<NineCellModel>(content);
            break;
        // An unknown type, say 7, is kept in type_ while no record is created, so callers must
        // check the pointer they take.
        default:
            break;
    }
}
