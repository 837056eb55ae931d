/*
 * Looks up string settings by key from four sources in falling precedence: test overrides,
 * environment variables, config.json, built-in defaults. Every lookup goes through find(), which
 * holds the mutex while it consults them and stops at the first that has the key; get() and the
 * named getters build on it. The file is parsed at the first lookup that gets past the first two
 * sources, and the result is kept until resetForTesting().
 */
#include "platform/foundation/Config.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"

namespace sys {
namespace {

constexpr std::string_view kApiHost = "api_host";
constexpr std::string_view kStatisticsHost = "statistics_host";
constexpr std::string_view kSigningSalt = "signing_salt";
constexpr std::string_view kImPasswordSalt = "im_password_salt";
constexpr std::string_view kSystemVersion = "system_version";

std::optional<std::string> builtInDefault(std::string_view key) {
    if (key == kApiHost || key == kStatisticsHost) return "http://127.0.0.1:8080";
    if (key == kSigningSalt) return "Dr4poLix2Slt";
    // The IM service provisions its accounts with passwords derived with this salt.
    if (key == kImPasswordSalt) return "5D1AD39F871B0E4F";
    // The phone system the app says it runs on: its version branches and the "sys_ver" it
    // reports read this, never the kernel's release.
    if (key == kSystemVersion) return "9.3";
    return std::nullopt;
}

// Maps a key to its variable name: letters are upper-cased, digits kept, and anything else becomes
// an underscore, so "im.salt2" gives DRAPOLIX_IM_SALT2.
std::string environmentName(std::string_view key) {
    std::string name = "DRAPOLIX_";
    for (const char c : key) {
        // isalnum() and toupper() are undefined for negative values, which a plain char outside
        // ASCII may hold.
        const auto u = static_cast<unsigned char>(c);
        name += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
    }
    return name;
}

std::optional<std::string> fromEnvironment(std::string_view key) {
    const char* value = std::getenv(environmentName(key).c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

Config& Config::shared() {
    // The outer static makes the initializer run once, so the reset hook is registered a single
    // time however often shared() is called.
    static Config& config = []() -> Config& {
        static Config instance;
        TestReset::add([] { instance.resetForTesting(); });
        return instance;
    }();
    return config;
}

// The caller must hold mutex_, since this const method fills the mutable cache.
const Config::Settings& Config::fileSettingsLocked() const {
    if (fileSettings_) return *fileSettings_;
    // Set before the file is read, so a missing or malformed file is remembered as an empty map
    // instead of being tried again on each lookup.
    fileSettings_.emplace();
    const auto path = Paths::root() / "config.json";
    const auto bytes = readFile(path);
    if (!bytes) return *fileSettings_;  // no file: the defaults
    const auto decoded = Json::decode(*bytes);
    if (!decoded || !decoded->isDictionary()) {
        Log::write("config.json is not a JSON object; using the defaults");
        return *fileSettings_;
    }
    for (const auto& [key, value] : *decoded->asDictionary()) {
        if (value.isString()) {
            fileSettings_->insert_or_assign(key, value.asString());
        } else {
            Log::write("config.json: setting \"" + key + "\" is not a string; ignored");
        }
    }
    return *fileSettings_;
}

// The environment is read afresh on each call, unlike the file. An empty string counts as a value
// in an override or in the file, and hides the sources below it.
std::optional<std::string> Config::find(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (const auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (auto value = fromEnvironment(key)) return value;
    const auto& file = fileSettingsLocked();
    if (const auto it = file.find(key); it != file.end()) return it->second;
    return builtInDefault(key);
}

// The fallback is used only when the built-in defaults lack the key too, so it has no effect for
// "api_host".
std::string Config::get(std::string_view key, std::string_view fallback) const {
    if (auto value = find(key)) return std::move(*value);
    return std::string(fallback);
}

std::string Config::apiHost() const {
    return get(kApiHost);
}
std::string Config::statisticsHost() const {
    return get(kStatisticsHost);
}
std::string Config::systemVersion() const {
    return get(kSystemVersion);
}
std::string Config::signingSalt() const {
    return get(kSigningSalt);
}

void Config::resetForTesting() {
    std::lock_guard lock(mutex_);
    // Emptying the optional, not just the map in it, is what makes the next lookup read the file
    // again.
    fileSettings_.reset();
    overrides_.clear();
}

void Config::setForTesting(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    overrides_.insert_or_assign(std::move(key), std::move(value));
}

}  // namespace sys
