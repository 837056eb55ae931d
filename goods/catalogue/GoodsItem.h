#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/TNModelItem.h"

// One goods of the mall, known by its id ("gid").
class GoodsItem : public TNModelItem {
public:
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    // The gids of the goods joined with "," ("" for none).
    static std::string gidListOfGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods);

private:
    std::string gid_;
};
