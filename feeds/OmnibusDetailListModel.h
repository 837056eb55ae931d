#pragma once

#include <memory>

#include "ui/TNListModel.h"

class OmnibusModel;

// One omnibus and a page of its goods. The omnibus is read from the first page only, so
// later pages keep what the screen changed on it (its like state).
class OmnibusDetailListModel : public TNListModel {
public:
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;

    const std::shared_ptr<OmnibusModel>& omnibusModel() const { return omnibusModel_; }

private:
    std::shared_ptr<OmnibusModel> omnibusModel_;
};
