/*
 * Registers the base grid cell by name and passes each stored item, null included, to
 * onReloadData.
 */
#include "ui/TNCollectionViewCell.h"

#include "platform/uikit/ClassRegistry.h"
#include "ui/TNModelItem.h"

SYS_REGISTER_CLASS(TNCollectionViewCell, CollectionViewCell);

void TNCollectionViewCell::setModelItem(std::shared_ptr<TNModelItem> item) {
    modelItem_ = std::move(item);
    onReloadData(modelItem_);
}
