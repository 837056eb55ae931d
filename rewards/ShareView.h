#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/BaseView.h"

namespace sys {
class Button;
class ImageView;
}  // namespace sys

// The share panel: a sheet of share targets over a blurred picture of the view it covers.
// A tap on a target hides the panel, then hands the target's tag to the block: 101 WeChat
// friends, 102 WeChat moments, 103 QQ zone, 106 save the picture. QQ zone is never connected
// to the share kit, so a share there ends in the kit's failure, which the caller shows.
class ShareView : public BaseView {
public:
    using ShareBlock = std::function<void(std::int64_t tag)>;

    static constexpr std::int64_t kWeChatFriendsTag = 101;
    static constexpr std::int64_t kWeChatMomentsTag = 102;
    static constexpr std::int64_t kQZoneTag = 103;
    static constexpr std::int64_t kSavePictureTag = 106;
    static constexpr double kSlideDuration = 0.3;
    static constexpr double kSheetHeight = 210;

    // The share kit's platform a target's tag shares to (WeChat friends for any other tag).
    static std::int64_t shareTypeOfTag(std::int64_t tag);

    // The panel over the whole key window (added to it when there is one; without one it takes
    // `frame`) on a blurred picture of that window, the sheet still below the screen. The view
    // a caller shares from does not matter.
    static std::shared_ptr<ShareView> create(sys::Rect frame, const sys::ViewPtr& superView,
                                             ShareBlock shareBlock);

    ShareView(sys::Rect frame, ShareBlock shareBlock);

    // Slides the sheet in (YES) or out (NO, then the panel leaves the screen).
    void shareViewShow(bool show, bool animated);

    // The QQ-zone target's area.
    const sys::ViewPtr& qqzoneView() const { return qqzoneView_; }
    // The save-picture area; callers hide it when there is nothing to save.
    const sys::ViewPtr& downloadView() const { return downloadView_; }
    // A picture over the sheet, hidden until a caller shows it (a goddess sharing a nine-cell
    // post: its first sharers win its red packets). It slides with the sheet.
    const std::shared_ptr<sys::ImageView>& textIV() const { return textIV_; }
    const sys::ViewPtr& sheet() const { return sheet_; }
    const std::shared_ptr<sys::ImageView>& blurredPicture() const { return background_; }

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    // A share target's tile: its title and the bundle picture of its icon.
    struct Target {
        const char* title;
        const char* icon;
    };

    void build();
    void choose(std::int64_t tag);
    std::shared_ptr<sys::Button> targetButton(Target target, std::int64_t tag, sys::Rect frame);

    ShareBlock shareBlock_;
    std::shared_ptr<sys::ImageView> background_;
    sys::ViewPtr sheet_;
    sys::ViewPtr qqzoneView_;
    sys::ViewPtr downloadView_;
    std::shared_ptr<sys::ImageView> textIV_;
    bool showing_ = false;
};
