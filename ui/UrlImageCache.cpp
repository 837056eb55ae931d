#include "ui/UrlImageCache.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Application.h"

namespace {

bool ignoresLocalData(sys::URLRequestCachePolicy policy) {
    return policy == sys::URLRequestCachePolicy::ReloadIgnoringLocalCacheData ||
           policy == sys::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
}

}  // namespace

std::shared_ptr<UrlImageCache> UrlImageCache::create() {
    std::shared_ptr<UrlImageCache> cache(new UrlImageCache());
    const std::weak_ptr<UrlImageCache> weak = cache;
    sys::NotificationCenter::defaultCenter().addObserver(
        weak, sys::kApplicationDidReceiveMemoryWarningNotification,
        [weak](const sys::Notification&) {
            if (const auto self = weak.lock()) self->removeAllObjects();
        });
    return cache;
}

void UrlImageCache::installAsSharedCache() {
    sys::setSharedHttpImageCache(create());
}

sys::ImagePtr UrlImageCache::cachedImageForRequest(const sys::URLRequest& request) {
    if (ignoresLocalData(request.cachePolicy)) return nullptr;
    const std::string key = keyForUrl(request.url);
    if (sys::ImagePtr image = memoryImage(key)) return image;
    return getImageWithUrl(key);
}

void UrlImageCache::cacheImage(sys::ImagePtr image, const sys::URLRequest& request) {
    if (!image) return;
    const std::string key = keyForUrl(request.url);
    remember(key, image);
    cacheImageWithUrl(image, key);
}

void UrlImageCache::removeAllObjects() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    recent_.clear();
}

sys::ImagePtr UrlImageCache::memoryImage(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
}

void UrlImageCache::remember(const std::string& key, sys::ImagePtr image) {
    std::lock_guard lock(mutex_);
    if (const auto it = memory_.find(key); it != memory_.end()) {
        recent_.erase(it->second);
        memory_.erase(it);
    }
    recent_.emplace_front(key, std::move(image));
    memory_[key] = recent_.begin();
    while (recent_.size() > kMemoryCountLimit) {
        memory_.erase(recent_.back().first);
        recent_.pop_back();
    }
}

std::string UrlImageCache::keyForUrl(const std::string& url) {
    return sys::Digest::md5Hex(url);
}

void UrlImageCache::cacheImageWithUrl(const sys::ImagePtr& image, const std::string& key) {
    if (!image || key.empty() || fileIsExistAtPath(key)) return;
    writeFile(image->jpegData(1.0), filePathWithPath(key));
}

sys::ImagePtr UrlImageCache::getImageWithUrl(const std::string& key) {
    const std::filesystem::path path = filePathWithPath(key);
    // Caches may be linked to a shared folder, where anybody could leave a file under the
    // key's name: only the user's own is read; anything else is fetched again and written over.
    const std::optional<sys::Data> bytes = sys::readOwnFile(path);
    if (!bytes) return nullptr;
    sys::ImagePtr image = sys::Image::decode(*bytes, 1);
    // A damaged file would hide the picture for good: remove it so the picture is fetched again.
    if (!image) sys::removeFile(path);
    return image;
}

bool UrlImageCache::fileIsExistAtPath(const std::string& key) {
    return sys::isOwnFile(filePathWithPath(key));
}

std::filesystem::path UrlImageCache::filePathWithPath(const std::string& key) {
    return cachePath() / key;
}

bool UrlImageCache::writeFile(const sys::Data& data, const std::filesystem::path& path) {
    // The pictures the user looked at are the user's alone: owner-only files in the Caches
    // folder, which Paths keeps owner-only (and leaves alone when it is a link).
    namespace fs = std::filesystem;
    const bool written =
        !data.empty() &&
        sys::writeFileAtomically(path, data, fs::perms::owner_read | fs::perms::owner_write);
    if (!written) sys::Log::write("cache error");
    return written;
}

std::filesystem::path UrlImageCache::cachePath() {
    return sys::Paths::caches();
}
