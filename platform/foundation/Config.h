#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Settings: hosts, app keys and ids, the signing salt. Read once from "config.json" under the
// sandbox root, each overridable by an environment variable DRAPOLIX_<KEY upper-cased>
// (e.g. "api_host" -> DRAPOLIX_API_HOST; an empty variable counts as unset). Defaults point at
// 127.0.0.1. Values are never logged.
class Config {
public:
    static Config& shared();

    // The value of a setting, or `fallback` when no source sets it.
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    std::optional<std::string> find(std::string_view key) const;

    // The well-known settings, with their defaults.
    std::string apiHost() const;         // "api_host": "http://127.0.0.1:8080"
    std::string statisticsHost() const;  // "statistics_host": "http://127.0.0.1:8080"
    std::string signingSalt() const;     // "signing_salt": 12 ASCII letters and digits
    std::string systemVersion() const;   // "system_version": "9.3"

    // Tests: forget what was read and read again on next use; `overrides` win over all sources.
    void resetForTesting();
    void setForTesting(std::string key, std::string value);

    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

private:
    using Settings = std::map<std::string, std::string, std::less<>>;

    Config() = default;
    // The settings of the file, read on first use.
    const Settings& fileSettingsLocked() const;

    mutable std::mutex mutex_;
    mutable std::optional<Settings> fileSettings_;
    Settings overrides_;
};

}  // namespace sys
