#pragma once

#include <optional>
#include <string>

namespace sys {

// What reverse geocoding says about a position. A part the geocoder does not know is none.
struct Placemark {
    std::optional<std::string> name;
    std::optional<std::string> locality;            // the city
    std::optional<std::string> administrativeArea;  // the province (or the municipality)
    std::optional<std::string> country;
    std::optional<std::string> subLocality;  // the district within the city
    friend bool operator==(const Placemark&, const Placemark&) = default;
};

}  // namespace sys
