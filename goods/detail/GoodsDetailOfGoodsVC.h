#pragma once

#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"

class UserInfo;

// The men's goods detail over the goods a goddess recommended, opened on one goods with the
// goddess, the source type and the source id of the tapped record.
class GoodsDetailOfGoodsVC : public TNBaseViewController {
public:
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::shared_ptr<UserInfo>& goddess() const { return goddess_; }
    void setGoddess(std::shared_ptr<UserInfo> goddess) { goddess_ = std::move(goddess); }
    const std::string& sourceType() const { return sourceType_; }
    void setSourceType(std::string type) { sourceType_ = std::move(type); }
    const std::string& sourceID() const { return sourceID_; }
    void setSourceID(std::string id) { sourceID_ = std::move(id); }

private:
    std::string gid_;
    std::shared_ptr<UserInfo> goddess_;
    std::string sourceType_;
    std::string sourceID_;
};
