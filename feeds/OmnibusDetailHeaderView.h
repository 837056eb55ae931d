#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class CircleTagsView;
class OmnibusModel;
class QYAvatarView;

// The header over an omnibus's goods: its picture and title, the publishing goddess (avatar,
// nickname, signature), its text and its tag cloud. Its height follows the text: the tag area's
// bottom edge plus 5.
class OmnibusDetailHeaderView : public sys::CollectionReusableView {
public:
    static constexpr double kTagsHeight = 50;

    explicit OmnibusDetailHeaderView(sys::Rect frame);

    // Shows the omnibus, lays itself out and takes its height.
    void refreshViewWithOmnibusModel(const OmnibusModel& omnibus);

    const std::shared_ptr<sys::View>& tagsView() const { return tagsView_; }
    const std::shared_ptr<QYAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<sys::Label>& introLabel() const { return introLabel_; }
    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& detailLabel() const { return detailLabel_; }

    void layoutSubviews() override;

private:
    void measureDetail();

    std::shared_ptr<sys::View> tagsView_;
    // The only child of tagsView_, made once; refreshes only change its words.
    std::shared_ptr<CircleTagsView> tagsCloud_;
    std::shared_ptr<QYAvatarView> avatarView_;
    std::shared_ptr<sys::Label> nicknameLabel_;
    std::shared_ptr<sys::Label> introLabel_;
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> detailLabel_;
    // The text's height at measuredWidth_.
    double detailHeight_ = 0;
    double measuredWidth_ = -1;
};
