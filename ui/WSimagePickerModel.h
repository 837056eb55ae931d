#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/uikit/Image.h"
#include "platform/uikit/ImagePicker.h"

// What the image picker answers: a result state, its message, and for a picture the picture
// with the editing information the platform handed over.
class WSimagePickerModel {
public:
    // Result states.
    static constexpr std::int64_t kNoCamera = 0;
    static constexpr std::int64_t kAccessDenied = 1;
    static constexpr std::int64_t kCancelled = 2;
    static constexpr std::int64_t kPicked = 3;

    std::int64_t completion = kNoCamera;
    // The message of the states 0, 1 and 2.
    std::string errorMeg;
    // The picture taken or chosen (state 3).
    sys::ImagePtr image;
    std::optional<sys::ImagePickerMediaInfo> editingInfo;
    // Never filled by the picker.
    std::string imageName;
    std::string shootDate;
};
