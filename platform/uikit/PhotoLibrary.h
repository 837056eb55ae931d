#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/Image.h"

namespace sys {

enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The device's photo album.
class PhotoLibrary {
public:
    static constexpr std::int64_t kErrorAccessDenied = -3311;

    static PhotoLibrary& shared();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    PhotoAuthorizationStatus authorizationStatus() const { return status_; }
    void setAuthorizationStatusForTesting(PhotoAuthorizationStatus status) { status_ = status; }

    // Saves the picture to the album; the completion runs on the run loop with no error, or
    // with kErrorAccessDenied when access is denied or restricted (nothing is saved). While
    // the user was never asked, the platform asks; this build takes the answer as yes.
    void saveImage(ImagePtr image, std::function<void(std::optional<Error>)> completion);
    const std::vector<ImagePtr>& savedImages() const { return saved_; }

    void resetForTesting();

private:
    PhotoLibrary() = default;

    PhotoAuthorizationStatus status_ = PhotoAuthorizationStatus::NotDetermined;
    std::vector<ImagePtr> saved_;
};

}  // namespace sys
