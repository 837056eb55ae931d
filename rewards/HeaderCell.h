#pragma once

#include <memory>
#include <string>

#include "platform/uikit/TableViewCell.h"

namespace sys {
class Label;
}

// The invitation screen's summary row: "已邀请 100 位好友，获得 200 女神花" with the figures in
// orange, and under it what one invitation earns. It takes no selection.
class HeaderCell : public sys::TableViewCell {
public:
    static constexpr int kInvitedFriends = 100;
    static constexpr int kEarnedFlowers = 200;
    static constexpr const char* kRewardNote = "(邀请一位好友获得50女神花)";

    explicit HeaderCell(std::string reuseIdentifier = {});

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& noteLabel() const { return noteLabel_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> noteLabel_;
};
