#pragma once

#include <string>
#include <string_view>

#include "tools/demoservice/Store.h"

namespace demoservice {

// Texts the service hands the app (push invitation, version notice), seeded from
// resources/demo/app_settings.json as {"key", "value"} rows.
class AppSettings {
public:
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

    // The value, or "" when the key is not set.
    static std::string text(Store& store, std::string_view key);
};

}  // namespace demoservice
