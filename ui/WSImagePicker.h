#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/ImagePicker.h"
#include "ui/WSimagePickerModel.h"

// The system image picker behind a check of the source and of the photo-library permission,
// answering every outcome (a picture, a cancel, no camera, refused access) through one block.
class WSImagePicker : public sys::ImagePicker, public sys::ImagePickerDelegate {
public:
    using Completion = std::function<void(const WSimagePickerModel& model)>;

    static constexpr const char* kNoCameraMessage = "此设备没有拍照功能";
    static constexpr const char* kAccessDeniedMessage = "访问照片库或拍照被禁止";
    static constexpr const char* kCancelledMessage = "您已取消拍照或选取照片";
    static constexpr const char* kOpenSettingsMessage = "请至设置-隐私，开启drapolix访问照片权限";

    // Prepares a picker of the source and presents it over `superController`, animated, and
    // returns it; none (and nothing presented) when the source cannot be used or no screen is
    // given. A refused source answers the block before this returns.
    static std::shared_ptr<WSImagePicker> showImagePickerWithType(
        sys::ImagePickerSourceType type,
        const std::shared_ptr<sys::ViewController>& superController,
        Completion imagePickerCompletionBlock);

    // True when the source can be used (the picker is then set up for it); otherwise the block
    // hears the failure and, for refused photo-library access, an alert leads to the Settings.
    bool showImagePickerControllerWithType(sys::ImagePickerSourceType type);
    void callCompletionBlockWithModel(const WSimagePickerModel& model);

    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    // The platform's answers: the block first, then the picker leaves.
    void didFinishPicking(sys::ImagePicker& picker, const sys::ImagePickerMediaInfo& info) override;
    void didCancel(sys::ImagePicker& picker) override;

    // The alert that leads to the settings when the photos may not be read.
    static void showAccessDeniedAlert();

private:
    void failWith(std::int64_t state, const char* message);

    Completion completion_;
};
