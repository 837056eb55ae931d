#pragma once

#include <string>

#include "ui/TNListModel.h"

// The paged list of goods records of a goods list reply, with the reply's header text.
class GoodsListModel : public TNListModel {
public:
    // "data"."nextpage" as the cursor, "data"."msg", and one GoodsItem per object of
    // "data"."list" (a refresh, type 0, replaces the items). Always succeeds.
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    // The text the goods list shows in its header.
    const std::string& msg() const { return msg_; }

private:
    std::string msg_;
};
