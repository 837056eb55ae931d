#include "tools/demoservice/PictureCache.h"

namespace demoservice {

std::optional<std::shared_ptr<const std::string>> PictureCache::get(std::string_view path,
                                                                    const Draw& draw) {
    {
        std::lock_guard lock(mutex_);
        if (const auto found = byPath_.find(path); found != byPath_.end()) {
            recent_.splice(recent_.begin(), recent_, found->second);
            return found->second->bytes;
        }
    }
    // Drawn outside the lock: two requests for a new picture may both draw it, and neither
    // holds up requests for other pictures.
    std::optional<std::string> drawn = draw(path);
    if (!drawn) return std::nullopt;
    // Kept at their size: the encoder's buffer grew by doubling.
    drawn->shrink_to_fit();
    auto bytes = std::make_shared<const std::string>(std::move(*drawn));
    keep(std::string(path), bytes);
    return bytes;
}

void PictureCache::keep(std::string path, std::shared_ptr<const std::string> bytes) {
    if (bytes->size() > maxBytes_) return;
    std::lock_guard lock(mutex_);
    if (byPath_.contains(path)) return;
    bytes_ += bytes->size();
    recent_.push_front({std::move(path), std::move(bytes)});
    byPath_.emplace(recent_.front().path, recent_.begin());
    while (bytes_ > maxBytes_) {
        const Entry& oldest = recent_.back();
        bytes_ -= oldest.bytes->size();
        byPath_.erase(oldest.path);
        recent_.pop_back();
    }
}

}  // namespace demoservice
