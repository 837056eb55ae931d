#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace demoservice {

// The service's own pictures, drawn on request with cairo: clothes, people and pictograms, so
// that nothing of anyone else ships. The same name always gives the same bytes.
//
// A picture path is "<kind>/<name>.png": kinds "avatar" (200 x 200, round), "photo"
// (300 x 400), "goods" (400 x 400), "poster" (640 x 320), "album" (640 x 640, a phone
// album's photo) and "promo" (448 x 532, a promotion at the shape of the app's pop-up card); a name
// is 1 to 64 letters, digits, "-" or "_". The word after its last "_" says what the picture shows,
// whatever the case: a garment ("tee", "jeans", "sneakers", ..., with a colour after a "-":
// "tee-white"), a person ("man", "woman"), a style or an occasion
// ("minimal", "business", "work", "date", ...: an outfit), a promotion with its headline
// ("sale", "join"), a pool of the picking hub ("nine", "omnibus", "collection"), "brand",
// "shop" or "notice". Anything else still draws a picture of its kind.
class PictureRenderer {
public:
    // The PNG bytes, or none for a path that names no picture.
    static std::optional<std::string> png(std::string_view path);
};

}  // namespace demoservice
