#include "platform/uikit/ImagePicker.h"

#include <set>

#include "platform/foundation/TestReset.h"

namespace sys {

namespace {

std::set<ImagePickerSourceType>& unavailableSources() {
    static std::set<ImagePickerSourceType> unavailable;
    static const bool registered =
        (TestReset::add([] { ImagePicker::resetAvailabilityForTesting(); }), true);
    (void)registered;
    return unavailable;
}

}  // namespace

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
    return unavailableSources().count(type) == 0;
}

void ImagePicker::setSourceTypeAvailableForTesting(ImagePickerSourceType type, bool available) {
    if (available) {
        unavailableSources().erase(type);
    } else {
        unavailableSources().insert(type);
    }
}

void ImagePicker::resetAvailabilityForTesting() {
    unavailableSources().clear();
}

void ImagePicker::pickImageForTesting(ImagePtr image) {
    ImagePickerMediaInfo info;
    info.originalImage = image;
    if (allowsEditing_ && image) {
        info.editedImage = image;
        info.cropRect = Rect{{0, 0}, image->size()};
    }
    if (const auto listener = delegate()) {
        listener->didFinishPicking(*this, info);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void ImagePicker::cancelForTesting() {
    if (const auto listener = delegate()) {
        listener->didCancel(*this);
    } else {
        dismissViewControllerAnimated(true);
    }
}

}  // namespace sys
