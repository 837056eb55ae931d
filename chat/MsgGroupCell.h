#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/AttributedString.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Label;
class View;
}  // namespace sys
class GroupModel;
class QYCircleImageView;
class UserInfo;

// A fan group of the message centre, laid out by the interface file "MsgGroupCell": its title,
// the detail "（N人，占粉丝的P%，drapolix平均值A%）" with its figures coloured, and up to five
// of its fans' avatars.
class MsgGroupCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "MsgGroupCell";
    static constexpr std::size_t kAvatarCount = 5;

    using TNTableViewCell::TNTableViewCell;

    // Builds the avatar views once.
    void awakeFromNib();
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // Shows the first users' avatars and hides the other views.
    void refreshHeaderViewWithArray(const std::vector<std::shared_ptr<UserInfo>>& users);

    // The detail text of a group with its figures coloured.
    static sys::AttributedString detailText(const GroupModel& group);

    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<sys::Label> groupTitleLabel() const { return groupTitleLabel_.lock(); }
    std::shared_ptr<sys::Label> groupDetailLabel() const { return groupDetailLabel_.lock(); }
    std::shared_ptr<sys::View> userDisplayView() const { return userDisplayView_.lock(); }
    const std::vector<std::shared_ptr<QYCircleImageView>>& avatarArray() const {
        return avatarArray_;
    }

private:
    friend struct MsgGroupCellNib;

    std::weak_ptr<sys::Label> groupTitleLabel_;
    std::weak_ptr<sys::Label> groupDetailLabel_;
    std::weak_ptr<sys::View> userDisplayView_;
    std::vector<std::shared_ptr<QYCircleImageView>> avatarArray_;
};
