/*
 * Offers the two picture sources and, on a choice, starts the picker with the stored screen and
 * block.
 */
#include "ui/WSImagePickerActionSheet.h"

// The order of the titles fixes the indexes that the click handler tests: camera 0, library 1,
// cancel 2.
WSImagePickerActionSheet::WSImagePickerActionSheet()
    : sys::ActionSheet("", {}, "取消", std::nullopt, {"拍照", "从照片库选取"}) {}

std::shared_ptr<WSImagePickerActionSheet>
WSImagePickerActionSheet::showImagePickerActionSheetWithSuperCtl(
    const std::shared_ptr<sys::ViewController>& superCtl,
    WSImagePicker::Completion imagePickerCompletionBlock) {
    auto sheet = sys::View::make<WSImagePickerActionSheet>();
    sheet->setSuperCtl(superCtl);
    sheet->setBlock(std::move(imagePickerCompletionBlock));
    sheet->setDelegate(sheet);
    return sheet;
}

void WSImagePickerActionSheet::clickedButtonAtIndex(sys::ActionSheet& sheet, std::int64_t index) {
    (void)sheet;
    // The screen is held weakly; if it is gone by now, nothing is presented, though a refused
    // source still answers the block.
    if (index == 0) {
        WSImagePicker::showImagePickerWithType(sys::ImagePickerSourceType::Camera, superCtl(),
                                               block_);
    } else if (index == 1) {
        WSImagePicker::showImagePickerWithType(sys::ImagePickerSourceType::PhotoLibrary, superCtl(),
                                               block_);
    }
}
