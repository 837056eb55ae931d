#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class QYCircleImageView;
class UserInfo;

// The family row of a profile header: up to six small avatars of a goddess's fans or a man's
// goddesses, their number followed by "人" and an arrow, over a black rule. A tap opens the
// whole list.
class UserProfileFamilyView : public sys::View {
public:
    static constexpr std::size_t kAvatarsShown = 6;
    static constexpr double kAvatarRadius = 16;

    explicit UserProfileFamilyView(sys::Rect frame);

    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    // Shows the user's family and count; the owner decides whether the row shows.
    void updateWithUser(std::shared_ptr<UserInfo> user);
    // Pushes the fans of a goddess or the goddesses of anyone else.
    void onCoverButtonClicked();

    const std::vector<std::shared_ptr<QYCircleImageView>>& avataArray() const {
        return avataArray_;
    }
    const std::shared_ptr<sys::Label>& numLabel() const { return numLabel_; }

protected:
    void afterInit() override;

private:
    sys::Point avatarCentre(std::size_t index) const;

    std::shared_ptr<UserInfo> userInfo_;
    std::vector<std::shared_ptr<QYCircleImageView>> avataArray_;
    std::shared_ptr<sys::Label> prefixLabel_;
    std::shared_ptr<sys::Label> numLabel_;
    std::shared_ptr<sys::ImageView> arrowImageView_;
};
