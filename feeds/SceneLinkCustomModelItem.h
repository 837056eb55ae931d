#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feeds/SceneModelItem.h"

class GoodsItem;
class UserInfo;

// One entry of the goods-detail lists: a scene with its recommending user, one goods and the
// size advice, all read from one flat object.
class SceneLinkCustomModelItem : public SceneModelItem {
public:
    SceneLinkCustomModelItem();

    // "sid", "info", "voice", "timespan"; the user and the goods from the same object; then
    // "size", "size_msg", "msg" and "fav" ("1" only is a like).
    void parseData(const TNDataWrapper& data) override;

    const std::string& describeContent() const { return describeContent_; }
    const std::string& voiceUrl() const { return voiceUrl_; }
    std::int64_t voiceTime() const { return voiceTime_; }
    const std::shared_ptr<UserInfo>& user() const { return user_; }
    const std::shared_ptr<GoodsItem>& goods() const { return goods_; }
    const std::string& adjustSize() const { return adjustSize_; }
    const std::string& sizeMsg() const { return sizeMsg_; }
    const std::string& ad_content() const { return ad_content_; }
    bool isFav() const { return isFav_; }
    void setIsFav(bool fav) { isFav_ = fav; }

private:
    std::string describeContent_;
    std::string voiceUrl_;
    std::int64_t voiceTime_ = 0;
    std::shared_ptr<UserInfo> user_;
    std::shared_ptr<GoodsItem> goods_;
    std::string adjustSize_;
    std::string sizeMsg_;
    std::string ad_content_;
    bool isFav_ = false;
};
