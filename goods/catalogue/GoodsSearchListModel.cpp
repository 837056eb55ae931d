/*
 * Turns a suggestions reply into row items, one for each word and in the reply's order.
 */
#include "goods/catalogue/GoodsSearchListModel.h"

#include "goods/catalogue/GoodsSearchItem.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/TNDataWrapper.h"

SYS_REGISTER_CLASS(GoodsSearchListModel, TNListModel);

bool GoodsSearchListModel::parseData(const TNDataWrapper& reply, std::int64_t) {
    const TNDataWrapper words = reply.getDataWrapperForKey("data");
    Items items;
    if (words.data().isArray()) {
        for (std::size_t i = 0; i < words.count(); ++i) {
            auto item = std::make_shared<GoodsSearchItem>();
            item->setName(words.getStringForIndex(static_cast<std::int64_t>(i)));
            items.push_back(std::move(item));
        }
    }
    // When "data" is not an array the list is set to empty and the parse still succeeds, so old
    // suggestions do not stay.
    setModelItemArray(std::move(items));
    setNextPage(std::nullopt);
    return true;
}
