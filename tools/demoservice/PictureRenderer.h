#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace demoservice {

// The service's own pictures, drawn on request: a colour and shapes chosen from the name and a
// short label, so every seeded avatar, goods picture or poster looks distinct and nothing of
// anyone else ships. The same name always gives the same bytes.
//
// A picture path is "<kind>/<name>.png": kinds "avatar" (200 x 200, round), "photo"
// (300 x 400), "goods" (400 x 400) and "poster" (640 x 320); a name is 1 to 64 letters, digits,
// "-" or "_", and up to four characters after its last "_" (or its first two characters) are
// the label.
class PictureRenderer {
public:
    // The PNG bytes, or none for a path that names no picture.
    static std::optional<std::string> png(std::string_view path);
};

}  // namespace demoservice
