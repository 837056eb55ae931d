#include "homes/MyFavoriteModel.h"

#include "homes/FavoriteItem.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MyFavoriteModel, TNListModel);

bool MyFavoriteModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    parseListPage<FavoriteItem>(reply, type);
    // One page only, whatever the reply says.
    setNextPage(std::nullopt);
    return true;
}
