/*
 * Lets the base list parse a reply, then sets isSel on the goods in the list from the cart,
 * overwriting what was there. Without a cart the flags stay as the base left them.
 */
#include "goods/detail/GoodsChooseListModel.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/uikit/ClassRegistry.h"

// GoodsChooseVC asks for the model by this name.
SYS_REGISTER_CLASS(GoodsChooseListModel, GoodsListModel);

bool GoodsChooseListModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const bool parsed = GoodsListModel::parseData(reply, type);
    if (const auto picks = cart()) {
        for (const auto& item : modelItemArray()) {
            if (const auto goods = std::dynamic_pointer_cast<GoodsItem>(item)) {
                goods->setIsSel(picks->isGoodsInShoppingCart(goods));
            }
        }
    }
    return parsed;
}
