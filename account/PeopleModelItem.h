#pragma once

#include <memory>
#include <string>

#include "account/UserInfo.h"

// A user row of a people list, with the user's goods counts.
class PeopleModelItem : public UserInfo {
public:
    // The user's fields, then "goods_like_num" and "goods_buy_num".
    void parseData(const TNDataWrapper& data) override;

    const std::string& favNumber() const { return favNumber_; }
    void setFavNumber(std::string value) { favNumber_ = std::move(value); }
    const std::string& buyNumber() const { return buyNumber_; }
    void setBuyNumber(std::string value) { buyNumber_ = std::move(value); }

protected:
    // A PeopleModelItem without counts.
    std::shared_ptr<UserInfo> makeCopy() const override;

private:
    std::string favNumber_;
    std::string buyNumber_;
};
