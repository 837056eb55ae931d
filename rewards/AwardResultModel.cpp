/*
 * Builds the model in one pass over the reply object, keeping the amounts as the strings they
 * arrive in. The user is allocated here, so it is non-null, whereas a default-constructed model
 * has a null user.
 */
#include "rewards/AwardResultModel.h"

#include "account/UserInfo.h"
#include "shell/TNDataWrapper.h"

std::shared_ptr<AwardResultModel> AwardResultModel::modelWithData(const TNDataWrapper& data) {
    auto model = std::make_shared<AwardResultModel>();
    model->user = std::make_shared<UserInfo>();
    model->user->parseData(data);
    model->point = data.getStringForKey("point");
    model->alertMessage = data.getStringForKey("hint");
    model->money = data.getStringForKey("price");
    model->pointUrl = data.getStringForKey("link");
    model->payMessage = data.getStringForKey("msg");
    model->orderID = data.getStringForKey("order_id");
    model->result = data.getIntegerForKey("status");
    return model;
}
