#include "wardrobe/PrivatePhotoView.h"

#include "platform/foundation/TextNumbers.h"

bool PrivatePhotoView::reportsSave(const sys::Value& result) const {
    return sys::TextNumbers::integerValue(result["count"].asString()) > 0;
}
