#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/TNTableViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class MessageModel;
class QYCircleImageView;

// Base of the chat's avatar rows: the round avatar and the time label above the content. The
// left side shows the other user's messages, the right side the signed-in user's.
class SmsListCell : public TNTableViewCell {
public:
    static constexpr double kAvatarSize = 50;
    static constexpr double kTimeLabelHeight = 12;
    static constexpr const char* kAvatarPlaceholder = "placeHolder_header";

    explicit SmsListCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});

    const std::shared_ptr<QYCircleImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<sys::Label>& timeLabel() const { return timeLabel_; }

    // The profile of another user (a goddess's for a man, a man's for a goddess), pushed on
    // the root navigation stack.
    static void showProfileVCWithUid(const std::string& uid);
    // The signed-in user's own profile.
    static void showCurProfileVC();

    // The row item as a chat message (none for any other item).
    std::shared_ptr<MessageModel> message() const;

protected:
    void afterInit() override;
    // Avatar picture and time text, shared by both sides.
    void showAvatarAndTime(const MessageModel& item);
    // Where a row's content starts: under the time label.
    double contentTop() const;
    // The widest content a row shows: from the time label's left edge to 20 points before the
    // right edge on the left side; from 20 points to the time label's right edge on the right.
    double contentWidthLimit(bool right) const;

    // Text rows: the label sized to the text and placed beside the avatar; the cell's height
    // becomes the label's bottom + 10, at least the avatar's bottom + 5.
    void layoutText(sys::Label& label, const MessageModel& item, bool right);
    // Picture rows: the picture at its own size, scaled down (keeping its aspect) to the
    // content width; the cell's height becomes the picture's bottom + 10.
    void layoutPicture(sys::ImageView& imageView, const MessageModel& item, bool right);
    // A tap on a picture row: the full-screen viewer grows from the picture and shows the
    // downloaded file, fetching it first when it is not on the phone yet.
    void openPicture(const sys::ImageView& imageView);

    // The height of `item` in a row of class Cell, from one prototype kept for the whole run.
    // The prototype never shows its avatar, so it loads no avatar picture.
    template <class Cell>
    static std::optional<double> prototypeHeight(const std::shared_ptr<TNModelItem>& item) {
        static const auto prototype = [] {
            auto cell = sys::View::make<Cell>();
            cell->measuringOnly_ = true;
            return cell;
        }();
        prototype->setData(item);
        return prototype->frame().size.height;
    }

    std::shared_ptr<QYCircleImageView> avatar_;
    std::shared_ptr<sys::Label> timeLabel_;

private:
    void showAvatar(const MessageModel& item);

    bool measuringOnly_ = false;
};
