#pragma once

#include <memory>

#include "feeds/NineCellModel.h"
#include "ui/TNModelItem.h"

// One entry of the newest feed. Least form: the nine-cell post an entry of that kind carries.
class EssenceModelItem : public TNModelItem {
public:
    const std::shared_ptr<NineCellModel>& nineItem() const { return nineItem_; }
    void setNineItem(std::shared_ptr<NineCellModel> post) { nineItem_ = std::move(post); }

private:
    std::shared_ptr<NineCellModel> nineItem_;
};
