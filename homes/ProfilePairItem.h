#pragma once

#include <memory>
#include <vector>

#include "ui/TNModelItem.h"

// One row of a profile page's list: one or two records side by side.
template <class Record>
class ProfilePairItem : public TNModelItem {
public:
    using RecordType = Record;

    std::vector<std::shared_ptr<Record>> items;
};
