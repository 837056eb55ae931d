/*
 * Runs one query per call and keeps no copy, turning a missing row into an empty string rather
 * than an error.
 */
#include "tools/demoservice/endpoints/AppSettings.h"

namespace demoservice {

std::string AppSettings::text(Store& store, std::string_view key) {
    const auto row = store.queryOne("SELECT value FROM app_settings WHERE key = ?",
                                    {sys::Value(std::string(key))});
    return row ? row->get("value").asString() : std::string();
}

}  // namespace demoservice
