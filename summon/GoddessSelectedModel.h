#pragma once

#include <memory>
#include <string>

#include "account/UserInfo.h"

// A goddess who answered the man's summon: her user record, the service's id of her answer and
// whether the man has ticked her in the choice sheet.
class GoddessSelectedModel : public UserInfo {
public:
    // One element of the answer poll's "data": the user fields ("uid", "nickname", "avatar"
    // ...), then "tcbid" ("" when absent); not ticked.
    void parseData(const TNDataWrapper& data) override;

    const std::string& tcbid() const { return tcbid_; }
    void setTcbid(std::string tcbid) { tcbid_ = std::move(tcbid); }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }

protected:
    // A GoddessSelectedModel with the photo, the id and the nickname: no answer id, not ticked.
    std::shared_ptr<UserInfo> makeCopy() const override;

private:
    std::string tcbid_;
    bool isSelected_ = false;
};
