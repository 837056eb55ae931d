#pragma once

#include <string>

#include "tools/demoservice/Store.h"
#include "tools/demoservice/UploadedFile.h"

namespace demoservice {

// What a client uploaded and the service shows again: pictures and voice clips, kept in the
// store and served under "/upload/<id>".
class Uploads {
public:
    // The path ("upload/<id>") of the stored file, for a user record. The content type is
    // decided from the bytes (JPEG, PNG or AMR-NB), never taken from the client; anything else
    // throws ApiError 400.
    static std::string store(Store& store, const UploadedFile& file);
};

}  // namespace demoservice
