#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/UserInfo.h"
#include "ui/TNModelItem.h"

// One group of a goddess's fans: its size, its share of her fans, the service-wide average
// share and a few of its fans.
class GroupModel : public TNModelItem {
public:
    void parseData(const TNDataWrapper& data) override;

    std::string type_id;
    std::string title;
    std::string count;
    std::string percent;
    std::string averagePercent;
    std::vector<std::shared_ptr<UserInfo>> userArray;
};
