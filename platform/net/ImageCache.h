#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace sys {

// Where an image was found.
enum class ImageCacheType { None, Disk, Memory };

// Decoded images in memory (least recently used go first past the count limit), backed by a
// disk store of one file per key in Caches/"com.drapolix.ImageCache", named by the lower-case
// hexadecimal MD5 of the key. Disk work runs on the cache's own serial queue, so a read or a
// size queued after a store or a clear sees its result. A file's age is its modification time,
// set to the main run loop's date when it is stored. Only a regular file of the user's own is
// read (the store may lie in a shared folder): a link, a pipe or somebody else's file under a
// key's name is a miss, and the downloaded picture is written over it.
//
// Memory and the limits may be used from any thread; completions arrive on the main run loop.
// A completion is a `BoundStep`, like every answer that comes later: the app binds it to its
// session (account/SessionSteps.h).
class ImageCache {
public:
    using Completion = BoundStep<void()>;
    using QueryCompletion = BoundStep<void(ImagePtr image, ImageCacheType cacheType)>;

    static constexpr double kDefaultMaxCacheAge = 7 * 24 * 60 * 60;
    static constexpr const char* kDirectoryName = "com.drapolix.ImageCache";

    static ImageCache& shared();

    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // 0 (the default) keeps any number of images.
    std::size_t maxMemoryCountLimit() const;
    void setMaxMemoryCountLimit(std::size_t count);
    // Bytes cleanDisk() trims the store to; 0 (the default) means no limit.
    std::uint64_t maxCacheSize() const;
    void setMaxCacheSize(std::uint64_t bytes);
    // Seconds after which cleanDisk() removes a file.
    double maxCacheAge() const;
    void setMaxCacheAge(double seconds);

    std::filesystem::path diskCachePath() const;
    std::filesystem::path cachePathForKey(std::string_view key) const;
    static std::string cachedFileNameForKey(std::string_view key);

    // Keeps the image in memory and, with `toDisk`, writes `bytes` (the image as it came, or a
    // PNG encoding of it when empty) to the key's file.
    void storeImage(ImagePtr image, const std::string& key, bool toDisk = true);
    void storeImage(ImagePtr image, Data bytes, const std::string& key, bool toDisk = true);

    ImagePtr imageFromMemoryCache(const std::string& key);
    // Reads the key's file now (memory first); a disk hit is kept in memory.
    ImagePtr imageFromDiskCache(const std::string& key);
    // Memory hits answer before this returns; otherwise the file is read and decoded on the
    // disk queue and the answer (kept in memory when found) arrives on the main run loop.
    void queryDiskCache(const std::string& key, QueryCompletion completion);
    bool diskImageExists(const std::string& key);

    void removeImage(const std::string& key, bool fromDisk = true);
    void clearMemory();
    // Removes every file of the store.
    void clearDisk(Completion completion = nullptr);
    // Removes files older than maxCacheAge(), then the oldest ones until the store fits in
    // maxCacheSize(); the ages are taken from the main run loop's date at the call.
    void cleanDisk(Completion completion = nullptr);
    // Bytes and files in the disk store, counted after the disk work queued so far.
    std::uint64_t getSize();
    std::size_t getDiskCount();

    // Tests: waits for the disk work, empties memory and restores the default limits.
    void resetForTesting();

private:
    ImageCache();

    void remember(const std::string& key, ImagePtr image);
    void evictOverLimitLocked();
    // Runs `task` on the disk queue and waits for it.
    void onDiskQueueAndWait(const std::function<void()>& task);
    static void finishOnMain(Completion completion);

    mutable std::mutex mutex_;
    std::list<std::pair<std::string, ImagePtr>> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<std::pair<std::string, ImagePtr>>::iterator> memory_;
    std::size_t maxMemoryCount_ = 0;
    std::uint64_t maxCacheSize_ = 0;
    double maxCacheAge_ = kDefaultMaxCacheAge;
    DispatchQueue diskQueue_;
};

}  // namespace sys
