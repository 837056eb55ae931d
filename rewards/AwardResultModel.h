#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/BaseModel.h"

class TNDataWrapper;
class UserInfo;

// A red packet's state as the service tells it ("/callback/pay/get_order"): who sent it, the
// amount, the points, the message and its status ("1": waiting to be opened).
class AwardResultModel : public BaseModel {
public:
    // Fills every field from the reply's "data" object; the sender's user fields stand at its
    // top level.
    static std::shared_ptr<AwardResultModel> modelWithData(const TNDataWrapper& data);

    std::shared_ptr<UserInfo> user;
    std::string point;
    std::string money;
    std::string alertMessage;
    std::string pointUrl;
    std::string payMessage;
    std::string orderID;
    std::int64_t result = 0;
};
