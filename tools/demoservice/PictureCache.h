#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace demoservice {

// Drawn pictures kept by path, so that a picture asked for again is sent, not drawn again
// (or any bytes that stay the same under a name, made the same way). Holds at most `maxBytes` of
// pictures; past it the least recently asked for is dropped. Safe to use from many threads.
class PictureCache {
public:
    using Draw = std::function<std::optional<std::string>(std::string_view path)>;

    PictureCache(std::size_t maxBytes, Draw draw) : maxBytes_(maxBytes), draw_(std::move(draw)) {}

    // The picture's bytes, drawn on the first request; none for a path that names no picture
    // (asked of the drawing every time: such a path costs no drawing).
    std::optional<std::shared_ptr<const std::string>> get(std::string_view path) {
        return get(path, draw_);
    }
    // The same, drawn by `draw` when nothing is kept under `path`.
    std::optional<std::shared_ptr<const std::string>> get(std::string_view path, const Draw& draw);

private:
    struct Entry {
        std::string path;
        std::shared_ptr<const std::string> bytes;
    };

    void keep(std::string path, std::shared_ptr<const std::string> bytes);

    const std::size_t maxBytes_;
    const Draw draw_;
    std::mutex mutex_;
    std::list<Entry> recent_;  // most recently asked for first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> byPath_;
    std::size_t bytes_ = 0;
};

}  // namespace demoservice
