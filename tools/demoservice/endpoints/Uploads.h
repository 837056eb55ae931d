#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/UploadedFile.h"

namespace demoservice {

// What a client uploaded and the service shows again: pictures and voice clips, kept in the
// store under names nobody can guess and served under "/upload/<name>". A private upload (a
// man's wardrobe photo) is served only under "/upload/<token>/<name>", to the token of a user
// who may see that man's wardrobe.
class Uploads {
public:
    enum class Visibility { Public, Private };

    // The path ("upload/<name>") of the stored file, for a user's record. The content type is
    // decided from the bytes (JPEG, PNG or AMR-NB), never taken from the client; anything else
    // throws ApiError 400.
    static std::string store(Store& store, const UploadedFile& file, std::int64_t owner,
                             Visibility visibility = Visibility::Public);

    // Deletes the stored file of `path` when it is an upload of `owner`'s: what a user replaced
    // or deleted does not stay on the disk. Any other path (a drawn picture) is left alone.
    static void remove(Store& store, std::string_view path, std::int64_t owner);

    // The address of a stored path for the caller of `request`: a private upload's carries the
    // caller's token; anything else is the plain address.
    static std::string urlFor(const ApiRequest& request, std::string_view path);
};

}  // namespace demoservice
