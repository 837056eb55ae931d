/*
 * Caches pictures at two levels: a recency list with an index by key in memory, and one file per
 * key on disk. A store fills memory at once and queues the write; a lookup tries memory, then
 * decodes the file on the disk queue and puts a hit back in memory. The mutex guards the list, the
 * index and the limits and is not held during file work, whose order comes from the serial queue
 * alone. Answers from that queue return through the main run loop.
 */
#include "platform/net/ImageCache.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

namespace fs = std::filesystem;

namespace {

fs::file_time_type fileTimeOf(Date date) {
    using namespace std::chrono;
    const auto since1970 =
        duration_cast<system_clock::duration>(duration<double>(date.secondsSince1970));
    // The file clock may count from another epoch than 1970, so the time goes through the system
    // clock in both directions.
    return file_clock::from_sys(system_clock::time_point(since1970));
}

double secondsSince1970(fs::file_time_type time) {
    using namespace std::chrono;
    return duration<double>(file_clock::to_sys(time).time_since_epoch()).count();
}

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

// The pictures the user looked at are the user's alone: the folder is owner-only, whatever the
// umask, also when an earlier version made it readable to others. A link is left as it is: the
// folder it leads to is not the cache's (it may be a shared one).
void keepPrivate(const fs::path& directory) {
    Paths::makeOwnFolder(directory);
}

// The store may lie in a shared folder (Caches linked to one), where anybody could leave a
// picture, a link or a pipe under a key's predictable name: only a file of the user's own is
// read; anything else is a miss, so the picture is downloaded again and written over it.
ImagePtr decodeOwnStoredFile(const fs::path& path) {
    const auto bytes = readOwnFile(path);
    return bytes ? Image::decode(*bytes, 1, Image::maxDownloadedPixels) : nullptr;
}

// The modification time is in seconds since 1970, the scale on which cleanDisk computes its
// expiry.
struct StoredFile {
    fs::path path;
    double modified = 0;
    std::uint64_t size = 0;
};

std::vector<StoredFile> storedFiles(const fs::path& directory) {
    std::vector<StoredFile> files;
    std::error_code ec;
    // The error-code overloads keep the walk from throwing: a folder that doesn't exist gives an
    // empty list, and an error midway ends the walk with the files found so far.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        // This test follows links, so a link to a regular file is listed with its target's size.
        // An entry that vanishes or can't be examined is skipped and the walk goes on.
        if (!it->is_regular_file(fileEc)) continue;
        const auto size = it->file_size(fileEc);
        if (fileEc) continue;
        const auto modified = it->last_write_time(fileEc);
        if (fileEc) continue;
        files.push_back({it->path(), secondsSince1970(modified), size});
    }
    return files;
}

}  // namespace

ImageCache& ImageCache::shared() {
    // The initializer runs once, so the reset is registered once however often shared() is called.
    static ImageCache* cache = [] {
        static ImageCache instance;
        TestReset::add([] { ImageCache::shared().resetForTesting(); });
        return &instance;
    }();
    return *cache;
}

ImageCache::ImageCache() : diskQueue_(DispatchQueue::Kind::Serial) {}

std::size_t ImageCache::maxMemoryCountLimit() const {
    std::lock_guard lock(mutex_);
    return maxMemoryCount_;
}

void ImageCache::setMaxMemoryCountLimit(std::size_t count) {
    std::lock_guard lock(mutex_);
    maxMemoryCount_ = count;
    // A lowered limit takes effect at once: going from 10 pictures to 4 drops the 6 least recently
    // used.
    evictOverLimitLocked();
}

std::uint64_t ImageCache::maxCacheSize() const {
    std::lock_guard lock(mutex_);
    return maxCacheSize_;
}

void ImageCache::setMaxCacheSize(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    // Deletes nothing by itself; the next cleanDisk() applies the new size.
    maxCacheSize_ = bytes;
}

double ImageCache::maxCacheAge() const {
    std::lock_guard lock(mutex_);
    return maxCacheAge_;
}

void ImageCache::setMaxCacheAge(double seconds) {
    std::lock_guard lock(mutex_);
    maxCacheAge_ = seconds;
}

fs::path ImageCache::diskCachePath() const {
    return Paths::caches() / kDirectoryName;
}

fs::path ImageCache::cachePathForKey(std::string_view key) const {
    return diskCachePath() / cachedFileNameForKey(key);
}

std::string ImageCache::cachedFileNameForKey(std::string_view key) {
    // The digest gives 32 hexadecimal digits, so a key of any length, slashes included, becomes
    // one plain file name.
    return Digest::md5Hex(key);
}

void ImageCache::storeImage(ImagePtr image, const std::string& key, bool toDisk) {
    storeImage(std::move(image), Data{}, key, toDisk);
}

void ImageCache::storeImage(ImagePtr image, Data bytes, const std::string& key, bool toDisk) {
    if (!image || key.empty()) return;
    // Done before the write is queued, so a lookup finds the picture in memory while its file is
    // still pending.
    remember(key, image);
    if (!toDisk) return;
    // Taken at the call, so time spent waiting in the queue doesn't make the file look younger.
    const Date stored = RunLoop::main().date();
    diskQueue_.async(
        unbound([image = std::move(image), bytes = std::move(bytes), directory = diskCachePath(),
                 name = cachedFileNameForKey(key), stored]() mutable {
            // Encoding happens here on the disk queue, which spares the caller's thread; if it
            // yields nothing, no file is written.
            if (bytes.empty()) bytes = image->pngData();
            if (bytes.empty()) return;
            const fs::path path = directory / name;
            keepPrivate(directory);
            if (!writeFileAtomically(path, bytes, kPrivateFile)) {
                Log::write("image cache: cannot write " + path.string());
                return;
            }
            std::error_code ec;
            // Must follow the write, which sets the time itself. An error is ignored and leaves
            // the file with the time of writing.
            fs::last_write_time(path, fileTimeOf(stored), ec);
        }));
}

ImagePtr ImageCache::imageFromMemoryCache(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    // Splicing relinks the node without invalidating iterators, so the index entry stays correct.
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
}

ImagePtr ImageCache::imageFromDiskCache(const std::string& key) {
    if (ImagePtr image = imageFromMemoryCache(key)) return image;
    ImagePtr image;
    onDiskQueueAndWait([&, path = cachePathForKey(key)] { image = decodeOwnStoredFile(path); });
    if (image) remember(key, image);
    return image;
}

void ImageCache::queryDiskCache(const std::string& key, QueryCompletion completion) {
    if (!completion) return;
    if (ImagePtr image = imageFromMemoryCache(key)) {
        completion(std::move(image), ImageCacheType::Memory);
        return;
    }
    diskQueue_.async(unbound(
        [this, key, path = cachePathForKey(key), completion = std::move(completion)]() mutable {
            ImagePtr image = decodeOwnStoredFile(path);
            RunLoop::main().post(unbound([this, key = std::move(key), image = std::move(image),
                                          completion = std::move(completion)] {
                // Kept before the completion runs, so a completion that asks for the same key
                // again is answered from memory.
                if (image) remember(key, image);
                completion(image, image ? ImageCacheType::Disk : ImageCacheType::None);
            }));
        }));
}

bool ImageCache::diskImageExists(const std::string& key) {
    bool exists = false;
    onDiskQueueAndWait([&, path = cachePathForKey(key)] { exists = isOwnFile(path); });
    return exists;
}

void ImageCache::removeImage(const std::string& key, bool fromDisk) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = memory_.find(key); it != memory_.end()) {
            // The list node goes first, because its iterator is read from the index entry erased
            // next.
            recent_.erase(it->second);
            memory_.erase(it);
        }
    }
    if (!fromDisk) return;
    // Queued behind earlier stores: deleting the file directly could let a pending write of the
    // same key bring it back.
    diskQueue_.async(unbound([path = cachePathForKey(key)] { removeFile(path); }));
}

void ImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    recent_.clear();
}

void ImageCache::clearDisk(Completion completion) {
    diskQueue_.async(
        unbound([directory = diskCachePath(), completion = std::move(completion)]() mutable {
            std::error_code ec;
            fs::remove_all(directory, ec);
            keepPrivate(directory);
            finishOnMain(std::move(completion));
        }));
}

void ImageCache::cleanDisk(Completion completion) {
    // Time and limits are fixed at the call, so later changes don't affect a queued pass. With a
    // date of 1,000,000 and the default age of 604,800 seconds, files modified before 395,200
    // expire.
    const double now = RunLoop::main().date().secondsSince1970;
    const double expiry = now - maxCacheAge();
    const std::uint64_t limit = maxCacheSize();
    diskQueue_.async(unbound(
        [directory = diskCachePath(), expiry, limit, completion = std::move(completion)]() mutable {
            std::vector<StoredFile> kept;
            std::uint64_t total = 0;
            keepPrivate(directory);
            for (StoredFile& file : storedFiles(directory)) {
                if (file.modified < expiry) {
                    removeFile(file.path);
                    continue;
                }
                // Files an earlier version left readable to others become the user's alone
                // (a link, and the file it leads to, keep theirs).
                Paths::closeOwnFile(file.path);
                total += file.size;
                kept.push_back(std::move(file));
            }
            // Expired files are already gone from the total. With a limit of 100 and files of 50,
            // 40 and 30 bytes, oldest first, the total is 120; removing the 50 leaves 70 and the
            // loop stops. A file that can't be removed still counts, so the next oldest goes as
            // well.
            if (limit > 0 && total > limit) {
                std::sort(kept.begin(), kept.end(), [](const StoredFile& a, const StoredFile& b) {
                    return a.modified < b.modified;
                });
                for (const StoredFile& file : kept) {
                    if (total <= limit) break;
                    if (removeFile(file.path)) total -= file.size;
                }
            }
            finishOnMain(std::move(completion));
        }));
}

std::uint64_t ImageCache::getSize() {
    std::uint64_t size = 0;
    onDiskQueueAndWait([&, directory = diskCachePath()] {
        for (const StoredFile& file : storedFiles(directory)) size += file.size;
    });
    return size;
}

std::size_t ImageCache::getDiskCount() {
    std::size_t count = 0;
    onDiskQueueAndWait([&, directory = diskCachePath()] { count = storedFiles(directory).size(); });
    return count;
}

void ImageCache::resetForTesting() {
    diskQueue_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    memory_.clear();
    recent_.clear();
    maxMemoryCount_ = 0;
    maxCacheSize_ = 0;
    maxCacheAge_ = kDefaultMaxCacheAge;
}

void ImageCache::remember(const std::string& key, ImagePtr image) {
    std::lock_guard lock(mutex_);
    // Two lookups that both missed memory can each bring the same key. The later picture replaces
    // the earlier one and moves to the front; the count doesn't grow, so nothing needs evicting.
    if (auto it = memory_.find(key); it != memory_.end()) {
        it->second->second = std::move(image);
        recent_.splice(recent_.begin(), recent_, it->second);
        return;
    }
    recent_.emplace_front(key, std::move(image));
    memory_.emplace(key, recent_.begin());
    evictOverLimitLocked();
}

// The caller must hold mutex_, which is not recursive, so this can't lock it itself.
void ImageCache::evictOverLimitLocked() {
    if (maxMemoryCount_ == 0) return;
    while (recent_.size() > maxMemoryCount_) {
        // The index entry goes first, since its key is read from the list node that is popped
        // next.
        memory_.erase(recent_.back().first);
        recent_.pop_back();
    }
}

// Must not be called from a task on the disk queue: the queue is serial, so the task would wait
// for one that can't start before it ends. The references to locals hold because this frame stays
// until the task has finished.
void ImageCache::onDiskQueueAndWait(const std::function<void()>& task) {
    std::promise<void> done;
    auto finished = done.get_future();
    const bool queued = diskQueue_.async(unbound([&] {
        task();
        done.set_value();
    }));
    // Once the process's end has stopped the queue, the caller does the work itself.
    if (!queued) return task();
    finished.wait();
}

void ImageCache::finishOnMain(Completion completion) {
    // Without a completion nothing is posted, which is the case for the default argument.
    if (completion) RunLoop::main().post(std::move(completion));
}

}  // namespace sys
