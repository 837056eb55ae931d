#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// The views a list keeps for reuse, by reuse identifier, and the registered ways to make new
// ones (factories taking `Args`, such as the frame a layout gives the new view).
template <typename V, typename... Args>
class ReuseQueue {
public:
    using Factory = std::function<std::shared_ptr<V>(Args...)>;

    // A later registration for the same identifier replaces the earlier one; none removes it.
    void registerFactory(const std::string& identifier, Factory factory) {
        if (factory) {
            factories_[identifier] = std::move(factory);
        } else {
            factories_.erase(identifier);
        }
    }
    bool isRegistered(const std::string& identifier) const {
        return factories_.count(identifier) > 0;
    }
    // A new view from the registration, or none.
    std::shared_ptr<V> make(const std::string& identifier, Args... args) const {
        auto it = factories_.find(identifier);
        return it == factories_.end() ? nullptr : it->second(std::move(args)...);
    }

    // Views without an identifier are not kept.
    void enqueue(const std::string& identifier, std::shared_ptr<V> view) {
        if (identifier.empty() || !view) return;
        auto& queue = queued_[identifier];
        if (std::find(queue.begin(), queue.end(), view) == queue.end()) {
            queue.push_back(std::move(view));
        }
    }
    // The most recently queued view, or none.
    std::shared_ptr<V> take(const std::string& identifier) {
        auto it = queued_.find(identifier);
        if (it == queued_.end() || it->second.empty()) return nullptr;
        auto view = std::move(it->second.back());
        it->second.pop_back();
        return view;
    }
    // The most recently queued view, prepared for reuse, or none.
    std::shared_ptr<V> takeForReuse(const std::string& identifier) {
        auto view = take(identifier);
        if (view) view->prepareForReuse();
        return view;
    }
    // A view back in use without having been taken (a data source that keeps its own cell).
    void forget(const std::string& identifier, const V* view) {
        auto it = queued_.find(identifier);
        if (it == queued_.end()) return;
        std::erase_if(it->second, [view](const std::shared_ptr<V>& v) { return v.get() == view; });
    }
    std::size_t queuedCount(const std::string& identifier) const {
        auto it = queued_.find(identifier);
        return it == queued_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<V>>> queued_;
};

}  // namespace sys
