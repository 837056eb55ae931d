#pragma once

#include <memory>
#include <string>

#include "goods/detail/GoodsDetailForMensVC.h"

class UserInfo;

// The men's goods detail over the goods a goddess recommended, opened on one goods with the
// goddess, the source type and the source id of the tapped record.
class GoodsDetailOfGoodsVC : public GoodsDetailForMensVC {
public:
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::shared_ptr<UserInfo>& goddess() const { return goddess_; }
    void setGoddess(std::shared_ptr<UserInfo> goddess) { goddess_ = std::move(goddess); }
    const std::string& sourceType() const { return sourceType_; }
    void setSourceType(std::string type) { sourceType_ = std::move(type); }
    const std::string& sourceID() const { return sourceID_; }
    void setSourceID(std::string id) { sourceID_ = std::move(id); }

    void viewDidLoad() override;
    void setupData() override;
    std::string goodsSource() const override { return sourceType_; }
    std::string goodsSourceID() const override { return sourceID_; }
    // The goddess given, when she has an id; else the shown entry's.
    std::shared_ptr<UserInfo> adviceGoddess() const override;

private:
    std::string gid_;
    std::shared_ptr<UserInfo> goddess_;
    std::string sourceType_;
    std::string sourceID_;
};
