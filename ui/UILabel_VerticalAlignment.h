#pragma once

#include <cstdint>

#include "platform/uikit/Label.h"

// Alignment 0 makes the label as high as its text, measured with its width and font and at
// most `maxHeight`; any other alignment changes nothing.
void verticalAligent(sys::Label& label, std::int64_t alignment, double maxHeight);
// Sets the text again with `spacing` points between its lines and sizes the label to fit;
// nothing for an empty text.
void setLineSpacing(sys::Label& label, std::int64_t spacing);
