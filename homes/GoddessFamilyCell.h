#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

class QYCircleImageView;
class UserInfo;
namespace sys {
class Label;
}  // namespace sys

// A user in a grid: the round avatar filling the cell's width and the nickname in light grey
// below it.
class GoddessFamilyCell : public TNCollectionViewCell {
public:
    explicit GoddessFamilyCell(sys::Rect frame);

    void layoutSubviews() override;
    // The user's avatar ("-w150", over "placeHolder_header") and nickname.
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<QYCircleImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }

private:
    std::shared_ptr<QYCircleImageView> avatar_;
    std::shared_ptr<sys::Label> nicknameLabel_;
};
