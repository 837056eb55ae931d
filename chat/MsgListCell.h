#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/kits/im/IMConversation.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Label;
class View;
}  // namespace sys
class QYCircleImageView;

// A row of the conversation list, laid out by the interface file "MsgListCell": the other
// user's avatar and nickname, the latest message's summary and time, and the unread badge.
// Showing a row completes its item (the other user, summary, count, time, system row).
class MsgListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "MsgListCell";
    static constexpr double kRowHeight = 70;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    // The one-line summary of a message by its last body ("" for none).
    static std::string subTitleMessageByConversation(const sys::IMMessagePtr& message);
    // The latest message's time as the chat shows times ("" without a message).
    static std::string lastMessageTimeByConversation(const sys::IMConversation& conversation);
    static std::int64_t unreadMessageCountByConversation(const sys::IMConversation& conversation);

    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    std::shared_ptr<QYCircleImageView> avatarImage() const { return avatarImage_.lock(); }
    std::shared_ptr<sys::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<sys::Label> summaryLabel() const { return summaryLabel_.lock(); }
    std::shared_ptr<sys::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<sys::Label> msgNumberLabel() const { return msgNumberLabel_.lock(); }
    std::shared_ptr<sys::View> msgView() const { return msgView_.lock(); }
    std::shared_ptr<sys::View> sepLineView() const { return sepLineView_.lock(); }

private:
    friend struct MsgListCellNib;

    std::weak_ptr<QYCircleImageView> avatarImage_;
    std::weak_ptr<sys::Label> titleLabel_;
    std::weak_ptr<sys::Label> summaryLabel_;
    std::weak_ptr<sys::Label> timeLabel_;
    std::weak_ptr<sys::Label> msgNumberLabel_;
    std::weak_ptr<sys::View> msgView_;
    std::weak_ptr<sys::View> sepLineView_;
};
