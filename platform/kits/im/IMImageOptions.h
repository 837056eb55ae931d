#pragma once

namespace sys {

// How the IM client writes a picture the app sends: it stores the picture as a JPEG of this
// quality (0..1) before upload.
class IMImageOptions {
public:
    virtual ~IMImageOptions() = default;
    virtual double compressionQuality() const = 0;
};

}  // namespace sys
