#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/TNModelItem.h"

class GoodsItem;
class UserInfo;

// A goddess's nine-cell post: nine goods in grid order, a text and, when she offers them,
// red packets of points won by the first goddesses who share it. Counts travel as texts.
class NineCellModel : public TNModelItem {
public:
    using Goods = std::vector<std::shared_ptr<GoodsItem>>;
    using Users = std::vector<std::shared_ptr<UserInfo>>;

    NineCellModel();

    void parseData(const TNDataWrapper& data) override;

    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    const std::string& content() const { return content_; }
    void setContent(std::string content) { content_ = std::move(content); }
    const std::shared_ptr<UserInfo>& user() const { return user_; }
    void setUser(std::shared_ptr<UserInfo> user) { user_ = std::move(user); }
    const Goods& goodsArray() const { return goodsArray_; }
    void setGoodsArray(Goods goods) { goodsArray_ = std::move(goods); }
    // The goddesses who have shared the post, avatars sized for the sharers' row.
    const Users& avatarsArray() const { return avatarsArray_; }
    void setAvatarsArray(Users users) { avatarsArray_ = std::move(users); }
    // Points in each red packet; below 1 the post offers none.
    const std::string& point() const { return point_; }
    void setPoint(std::string point) { point_ = std::move(point); }
    // In a post being edited: the publishing goddess's own balance of points.
    const std::string& totalPoint() const { return totalPoint_; }
    void setTotalPoint(std::string points) { totalPoint_ = std::move(points); }
    const std::string& bagNum() const { return bagNum_; }
    void setBagNum(std::string count) { bagNum_ = std::move(count); }
    const std::string& num() const { return num_; }
    void setNum(std::string count) { num_ = std::move(count); }
    const std::string& shareTitle() const { return shareTitle_; }
    const std::string& shareUrl() const { return shareUrl_; }
    const std::string& shareContent() const { return shareContent_; }

private:
    std::string fid_;
    std::string content_;
    std::shared_ptr<UserInfo> user_;
    Goods goodsArray_;
    Users avatarsArray_;
    std::string point_;
    std::string totalPoint_;
    std::string bagNum_;
    std::string num_;
    std::string shareTitle_;
    std::string shareUrl_;
    std::string shareContent_;
};
