#pragma once

#include <memory>
#include <vector>

#include "feeds/SceneLinkCustomModelItem.h"
#include "ui/TNModelItem.h"

class UserInfo;

// One row of the scene feed: a goddess and the scenes of hers the row shows.
class SceneListModelItem : public TNModelItem {
public:
    using Scenes = std::vector<std::shared_ptr<SceneLinkCustomModelItem>>;

    SceneListModelItem();

    void parseData(const TNDataWrapper& data) override;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    void setUser(std::shared_ptr<UserInfo> user) { user_ = std::move(user); }
    const Scenes& goodsArray() const { return goodsArray_; }
    void setGoodsArray(Scenes scenes) { goodsArray_ = std::move(scenes); }

private:
    std::shared_ptr<UserInfo> user_;
    Scenes goodsArray_;
};
