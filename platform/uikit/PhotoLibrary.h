#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/Image.h"

namespace sys {

enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The device's photo album. It keeps the pictures saved to it as a phone's album does, across
// restarts: each is a PNG file in the sandbox's kFolderName folder (0700, files 0600), named by
// its place in the album ("00000001.png", ...), and the album reads them back, in that order,
// when it is first looked at. Main thread: a picture is encoded and written where it is saved.
class PhotoLibrary {
public:
    static constexpr std::int64_t kErrorAccessDenied = -3311;
    static constexpr std::int64_t kErrorSaveFailed = -3310;
    static constexpr const char* kFolderName = "Album";

    static PhotoLibrary& shared();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    PhotoAuthorizationStatus authorizationStatus() const { return status_; }
    void setAuthorizationStatusForTesting(PhotoAuthorizationStatus status) { status_ = status; }

    // Saves the picture to the album (its file is written at once); the completion runs on the
    // run loop with no error, with kErrorSaveFailed when the file could not be written (nothing
    // is saved), or with kErrorAccessDenied when access is denied or restricted (nothing is
    // saved). While the user was never asked, the platform asks; this build takes the answer
    // as yes.
    void saveImage(ImagePtr image, BoundStep<void(std::optional<Error>)> completion);
    // The pictures saved to the album, oldest first.
    const std::vector<ImagePtr>& savedImages();

    // As a new start of the app: the next look reads the album from the sandbox again.
    void reloadForTesting();
    // An album without the pictures saved in this process (their files removed) that was never
    // asked for access.
    void resetForTesting();

private:
    PhotoLibrary() = default;
    static std::filesystem::path folder();
    // Reads the album of the sandbox when it has not been read yet (or the sandbox moved).
    void load();
    std::optional<Error> keep(ImagePtr image);

    PhotoAuthorizationStatus status_ = PhotoAuthorizationStatus::NotDetermined;
    // The folder the album was read from.
    std::optional<std::filesystem::path> loadedFrom_;
    std::vector<ImagePtr> saved_;
    // The place the next picture saved takes.
    std::uint64_t nextNumber_ = 1;
    // The files this process wrote (only a test's reset removes them).
    std::vector<std::filesystem::path> written_;
};

}  // namespace sys
