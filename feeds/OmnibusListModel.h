#pragma once

#include "ui/TNListModel.h"

// A page of omnibus collections.
class OmnibusListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
