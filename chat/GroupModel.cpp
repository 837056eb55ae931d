#include "chat/GroupModel.h"

void GroupModel::parseData(const TNDataWrapper& data) {
    type_id = data.getStringForKey("type_id");
    title = data.getStringForKey("title");
    count = data.getStringForKey("num");
    percent = data.getStringForKey("percent");
    averagePercent = data.getStringForKey("avg");
    userArray.clear();
    const TNDataWrapper users = data.getDataWrapperForKey("list");
    for (std::size_t i = 0; i < users.count(); ++i) {
        auto user = std::make_shared<UserInfo>();
        user->parseData(users.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
        userArray.push_back(std::move(user));
    }
}
