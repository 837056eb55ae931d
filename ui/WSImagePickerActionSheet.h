#pragma once

#include <memory>

#include "platform/uikit/ActionSheet.h"
#include "ui/WSImagePicker.h"

// A sheet "拍照" / "从照片库选取" / "取消" that opens the image picker with the chosen source over
// a screen, handing the caller's block on.
class WSImagePickerActionSheet : public sys::ActionSheet, public sys::ActionSheetDelegate {
public:
    WSImagePickerActionSheet();

    // The sheet, without a title, its own delegate; the caller shows it.
    static std::shared_ptr<WSImagePickerActionSheet> showImagePickerActionSheetWithSuperCtl(
        const std::shared_ptr<sys::ViewController>& superCtl,
        WSImagePicker::Completion imagePickerCompletionBlock);

    std::shared_ptr<sys::ViewController> superCtl() const { return superCtl_.lock(); }
    void setSuperCtl(std::weak_ptr<sys::ViewController> screen) { superCtl_ = std::move(screen); }
    const WSImagePicker::Completion& block() const { return block_; }
    void setBlock(WSImagePicker::Completion block) { block_ = std::move(block); }

    // 0: the camera, 1: the photo library; the cancel button does nothing.
    void clickedButtonAtIndex(sys::ActionSheet& sheet, std::int64_t index) override;

private:
    std::weak_ptr<sys::ViewController> superCtl_;
    WSImagePicker::Completion block_;
};
