#pragma once

#include <cstdint>

#include "account/PeopleModelItem.h"
#include "ui/TNListModel.h"

// The pages of every people list (user search, rank and goddess lists); items are
// PeopleModelItem.
class PeoplesListModel : public TNListModel {
public:
    // The standard page of "data"."list" and "data"."nextpage"; always true.
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
