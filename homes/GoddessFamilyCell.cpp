/*
 * Shows a user in a grid cell, leaving the avatar and nickname rules to the badge helper shared
 * with other people views, and sizing both subviews from the cell's width.
 */
#include "homes/GoddessFamilyCell.h"

#include <algorithm>

#include "account/UserInfo.h"
#include "homes/PersonBadge.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"

namespace {

constexpr double kFamilyAvatarInset = 10;

// Registered by name at start-up with a default size of 60 by 80.
[[maybe_unused]] const bool registeredFamilyCell =
    sys::ClassRegistry::registerClass("GoddessFamilyCell", "TNCollectionViewCell", [] {
        return std::static_pointer_cast<sys::Object>(
            sys::Object::make<GoddessFamilyCell>(sys::Rect{0, 0, 60, 80}));
    });

}  // namespace

GoddessFamilyCell::GoddessFamilyCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    avatar_ = std::make_shared<QYCircleImageView>();
    contentView()->addSubview(avatar_);
    nicknameLabel_ = PersonBadge::makeNicknameLabel();
    nicknameLabel_->setTextColor(sys::Color::named("lightGray").value());
    contentView()->addSubview(nicknameLabel_);
    layoutSubviews();
}

// At a width of 60 the avatar is 40 across and ends at 50, and the name takes the 20 below it. The
// sizes stop at 0 in a very narrow cell.
void GoddessFamilyCell::layoutSubviews() {
    TNCollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double side = std::max(0.0, w - 2 * kFamilyAvatarInset);
    avatar_->setFrame({kFamilyAvatarInset, kFamilyAvatarInset, side, side});
    nicknameLabel_->setFrame({5, avatar_->frame().maxY(), std::max(0.0, w - 10), 20});
}

void GoddessFamilyCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    // Items that aren't users are ignored, so the old content stays.
    if (const auto user = std::dynamic_pointer_cast<UserInfo>(item))
        PersonBadge::show(*user, *avatar_, *nicknameLabel_);
}
