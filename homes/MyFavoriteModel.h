#pragma once

#include "ui/TNListModel.h"

// The scenes a user liked, in one page: the reply carries no cursor, so there is never more.
class MyFavoriteModel : public TNListModel {
public:
    // A refresh (type 0) clears the items; each object of "data"."list" becomes a FavoriteItem.
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
