#pragma once

#include "platform/net/URLRequest.h"
#include "platform/uikit/Image.h"

namespace sys {

// The image cache that image views loading through the HTTP client consult
// (setImageWithURLRequest): asked before a download, told each downloaded picture. Main thread.
class HttpImageCache {
public:
    virtual ~HttpImageCache() = default;
    // The picture of the request, or none: then it is downloaded.
    virtual ImagePtr cachedImageForRequest(const URLRequest& request) = 0;
    virtual void cacheImage(ImagePtr image, const URLRequest& request) = 0;
};

}  // namespace sys
