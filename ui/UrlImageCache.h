#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/Value.h"
#include "platform/net/HttpImageCache.h"

// The image cache of the image views that load through the HTTP client (the banners): decoded
// pictures in memory, backed by JPEG files directly in the Caches directory, each named by the
// lower-hex MD5 of its URL, so that a picture fetched once is found again after a restart
// without a request. Files are written atomically and never removed here, except a file that no
// longer decodes, which is removed so that its picture is fetched again. Only a regular file of
// the user's own counts (Caches may be linked to a shared folder): a link, a pipe or somebody
// else's file under a key's name is never read, and is written over with the fetched picture.
class UrlImageCache : public sys::HttpImageCache,
                      public std::enable_shared_from_this<UrlImageCache> {
public:
    // Pictures kept in memory; the least recently used go first.
    static constexpr std::size_t kMemoryCountLimit = 100;

    // A cache that empties its memory on the application's memory warnings.
    static std::shared_ptr<UrlImageCache> create();
    // Makes a new cache the one the HTTP client's image loads consult.
    static void installAsSharedCache();

    // Nothing for a request that must ignore local data (policies 1 and 4); else the memory
    // entry, else the file (read each time, not kept in memory).
    sys::ImagePtr cachedImageForRequest(const sys::URLRequest& request) override;
    // Keeps the picture in memory and writes its file unless there is one.
    void cacheImage(sys::ImagePtr image, const sys::URLRequest& request) override;
    void removeAllObjects();

    // The key of a URL: its MD5 in 32 lower-case hexadecimal digits.
    static std::string keyForUrl(const std::string& url);
    // Writes the key's JPEG file (quality 1.0) unless it exists. (Named apart from the
    // request's cacheImage, which a braced URL text would otherwise not reach.)
    static void cacheImageWithUrl(const sys::ImagePtr& image, const std::string& key);
    // The key's picture from its file; none when missing or undecodable.
    static sys::ImagePtr getImageWithUrl(const std::string& key);
    // Whether the key's file is there as a regular file of the user's own.
    static bool fileIsExistAtPath(const std::string& key);
    static std::filesystem::path filePathWithPath(const std::string& key);
    // Writes atomically; logs "cache error" when the write fails.
    static bool writeFile(const sys::Data& data, const std::filesystem::path& path);
    static std::filesystem::path cachePath();

private:
    UrlImageCache() = default;

    sys::ImagePtr memoryImage(const std::string& key);
    void remember(const std::string& key, sys::ImagePtr image);

    std::mutex mutex_;
    std::list<std::pair<std::string, sys::ImagePtr>> recent_;  // most recently used first
    std::unordered_map<std::string, decltype(recent_)::iterator> memory_;
};
