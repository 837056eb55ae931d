#pragma once

#include <cstdint>

#include "summon/GodGrabModel.h"
#include "ui/TNListModel.h"

// The pages of the goddess's call list; items are GodGrabModel.
class GodActionListModel : public TNListModel {
public:
    // A refresh (type 0) clears the items; "data"."nextpage" becomes the cursor; each object
    // of "data"."list" becomes a GodGrabModel, other elements are skipped. Always true.
    bool parseData(const TNDataWrapper& reply, std::int64_t type) override;
};
