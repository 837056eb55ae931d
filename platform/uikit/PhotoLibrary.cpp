/*
 * Keeps an album as numbered PNG files in a sandbox folder, with the decoded pictures mirrored in
 * memory. Looking at the album and saving to it both go through load(), which reads the folder
 * once and then returns early until the sandbox root changes or a reload clears loadedFrom_. A
 * permitted save writes the file first and updates the memory only if that worked, then reports
 * through the main run loop.
 */
#include "platform/uikit/PhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNumberDigits = 8;
constexpr const char* kExtension = ".png";

std::string fileName(std::uint64_t number) {
    char digits[32];
    // Zero-padded to at least kNumberDigits, never cut: 42 gives "00000042.png", and a nine-digit
    // number keeps all nine.
    std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(kNumberDigits),
                  static_cast<unsigned long long>(number));
    return digits + std::string(kExtension);
}

// The place in the album a file's name gives (its digits, kNumberDigits of them or more); none
// for any other file.
std::optional<std::uint64_t> numberOf(const fs::path& file) {
    if (file.extension() != kExtension) return std::nullopt;
    const std::string stem = file.stem().string();
    // At most 19 digits, which always fit 64 bits, so stoull below cannot throw.
    if (stem.empty() || stem.size() > std::numeric_limits<std::uint64_t>::digits10 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::uint64_t number = std::stoull(stem);
    return number > 0 ? std::optional(number) : std::nullopt;
}

}  // namespace

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library;
    // A function-local static, so the reset is registered once however often shared() is called.
    static const bool registered = (TestReset::add([] { library.resetForTesting(); }), true);
    (void)registered;
    return library;
}

fs::path PhotoLibrary::folder() {
    return Paths::root() / kFolderName;
}

void PhotoLibrary::load() {
    const fs::path from = folder();
    if (loadedFrom_ == from) return;
    loadedFrom_ = from;
    saved_.clear();
    nextNumber_ = 1;
    std::vector<std::pair<std::uint64_t, fs::path>> files;
    std::error_code ec;
    // With the error_code overloads a folder that does not exist gives an empty album instead of
    // an exception.
    for (fs::directory_iterator entry(from, ec), end; !ec && entry != end; entry.increment(ec)) {
        if (entry->symlink_status(ec).type() != fs::file_type::regular) continue;
        if (const auto number = numberOf(entry->path())) files.emplace_back(*number, entry->path());
    }
    // Directory order is unspecified; the pairs sort by number first.
    std::sort(files.begin(), files.end());
    for (const auto& [number, path] : files) {
        // Advanced before decoding, so an unreadable file still holds its number: with 1, 2 and a
        // broken 3, the next save takes 4 and does not overwrite it.
        nextNumber_ = number + 1;
        const std::optional<Data> bytes = readFile(path);
        ImagePtr image = bytes ? Image::decode(*bytes) : nullptr;
        if (!image) {
            Log::write("Photo album: " + path.filename().string() + " is no picture; left out");
            continue;
        }
        saved_.push_back(std::move(image));
    }
}

const std::vector<ImagePtr>& PhotoLibrary::savedImages() {
    load();
    return saved_;
}

void PhotoLibrary::saveImage(ImagePtr image, BoundStep<void(std::optional<Error>)> completion) {
    std::optional<Error> error;
    if (status_ == PhotoAuthorizationStatus::Denied ||
        status_ == PhotoAuthorizationStatus::Restricted) {
        error = Error{"User denied access", kErrorAccessDenied};
    } else {
        status_ = PhotoAuthorizationStatus::Authorized;
        error = keep(std::move(image));
    }
    if (!completion) return;
    // Posted even for a refusal, so the completion is not called from inside saveImage().
    RunLoop::main().post(
        unbound([completion = std::move(completion), error] { completion(error); }));
}

std::optional<Error> PhotoLibrary::keep(ImagePtr image) {
    // Must come first: it sets loadedFrom_, dereferenced below, and moves nextNumber_ past the
    // files already there.
    load();
    const Data png = image ? image->pngData() : Data{};
    const fs::path file = Paths::makeOwnFolder(*loadedFrom_) / fileName(nextNumber_);
    if (png.empty() ||
        !writeFileAtomically(file, png, fs::perms::owner_read | fs::perms::owner_write)) {
        return Error{"The picture could not be saved", kErrorSaveFailed};
    }
    // Reached only after a successful write, so a failed save leaves its number free for the next.
    ++nextNumber_;
    written_.push_back(file);
    saved_.push_back(std::move(image));
    return std::nullopt;
}

void PhotoLibrary::reloadForTesting() {
    // written_ is kept, so a later reset can still remove files saved before the reload.
    loadedFrom_.reset();
    saved_.clear();
    nextNumber_ = 1;
}

void PhotoLibrary::resetForTesting() {
    status_ = PhotoAuthorizationStatus::NotDetermined;
    for (const fs::path& file : std::exchange(written_, {})) removeFile(file);
    reloadForTesting();
}

}  // namespace sys
