#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/TNModelItem.h"

class GoodsItem;
class UserInfo;

// A goddess's post about one goods, with a text or a voice comment. The service sends the
// scene's, the goods' and the goddess's fields side by side in one flat object.
class SceneModelItem : public TNModelItem {
public:
    SceneModelItem();

    void parseData(const TNDataWrapper& data) override;

    const std::shared_ptr<GoodsItem>& goods() const { return goods_; }
    void setGoods(std::shared_ptr<GoodsItem> goods) { goods_ = std::move(goods); }
    const std::shared_ptr<UserInfo>& user() const { return user_; }
    void setUser(std::shared_ptr<UserInfo> user) { user_ = std::move(user); }
    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }
    const std::string& describeContent() const { return describeContent_; }
    void setDescribeContent(std::string text) { describeContent_ = std::move(text); }
    const std::string& voiceUrl() const { return voiceUrl_; }
    void setVoiceUrl(std::string url) { voiceUrl_ = std::move(url); }
    std::int64_t voiceTime() const { return voiceTime_; }
    void setVoiceTime(std::int64_t seconds) { voiceTime_ = seconds; }
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing) { isPlaying_ = playing; }

    // The comment is the voice clip when there is one, else the text.
    bool hasVoice() const { return !voiceUrl_.empty(); }

private:
    std::shared_ptr<GoodsItem> goods_;
    std::shared_ptr<UserInfo> user_;
    std::string sid_;
    std::string describeContent_;
    std::string voiceUrl_;
    std::int64_t voiceTime_ = 0;
    bool isPlaying_ = false;
};
