#pragma once

#include "platform/kits/im/IMImageOptions.h"

// The JPEG quality of the pictures the chat sends.
class ChatImageOptions : public sys::IMImageOptions {
public:
    double compressionQuality() const override { return compressionQuality_; }
    void setCompressionQuality(double quality) { compressionQuality_ = quality; }

private:
    double compressionQuality_ = 0;
};
