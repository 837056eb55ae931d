#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// Maps the keys of one URL protocol (host immediately followed by path: "a.b/c/d") to handler
// classes known by name to sys::ClassRegistry.
class ActionProtocol {
public:
    // What a URL offers a handler: its key and its query taken apart.
    struct Target {
        std::string key;
        std::optional<sys::Dictionary> query;
    };

    // The URL's key and query when `protocol` and `url` are not empty, the URL text contains
    // the protocol text anywhere, parses as a URL and has a key; none otherwise.
    static std::optional<Target> targetOfUrl(const std::string& protocol, const std::string& url);

    // True when a handler class registered under the URL's key took it.
    bool performActionProtocolWithUrl(const std::string& url) const;

    const std::string& protocol() const { return protocol_; }
    void setProtocol(std::string protocol) { protocol_ = std::move(protocol); }
    // Key -> handler class name.
    std::map<std::string, std::string>& entryMap() { return entryMap_; }
    const std::map<std::string, std::string>& entryMap() const { return entryMap_; }
    void setEntryMap(std::map<std::string, std::string> map) { entryMap_ = std::move(map); }

private:
    std::string protocol_;
    std::map<std::string, std::string> entryMap_;
};
