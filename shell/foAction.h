#pragma once

#include <memory>
#include <string>
#include <vector>

class ActionProtocol;

// Dispatches a URL to the first registered protocol that takes it.
class foAction {
public:
    // The one instance, made on first use.
    static std::shared_ptr<foAction> sharedInstance();
    // Lets the instance go: the next sharedInstance() makes a fresh one with no protocols.
    static void purgeSharedInstance();

    foAction(const foAction&) = delete;
    foAction& operator=(const foAction&) = delete;

    // Asks the protocols in order; the first that takes the URL ends the walk.
    bool performActionWithUrl(const std::string& url) const;

    std::vector<std::shared_ptr<ActionProtocol>>& actionProtocolArray() { return protocols_; }
    void setActionProtocolArray(std::vector<std::shared_ptr<ActionProtocol>> protocols) {
        protocols_ = std::move(protocols);
    }

    // Only sharedInstance() makes one.
    struct Key {
        explicit Key() = default;
    };
    explicit foAction(Key) {}

private:
    std::vector<std::shared_ptr<ActionProtocol>> protocols_;
};
