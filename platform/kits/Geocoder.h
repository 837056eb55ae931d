#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/kits/Location.h"
#include "platform/kits/Placemark.h"

namespace sys {

// Reverse geocoding: a position becomes the place it lies in. This implementation knows the
// areas of a few large Chinese cities from a built-in table (nothing goes over the network);
// any other position fails with kErrorNoResult. The answer arrives on the main run loop; a
// geocoder keeps itself alive until it has answered.
class Geocoder : public std::enable_shared_from_this<Geocoder> {
public:
    using Completion =
        BoundStep<void(const std::vector<Placemark>& placemarks, std::optional<Error> error)>;

    static constexpr std::int64_t kErrorNoResult = 8;
    static constexpr std::int64_t kErrorCancelled = 10;

    static std::shared_ptr<Geocoder> create();

    void reverseGeocodeLocation(const Location& location, Completion completion);
    // The pending answer fails with kErrorCancelled.
    void cancelGeocode();
    bool isGeocoding() const { return pending_ > 0; }

    // The place of a coordinate in the built-in table, if it lies in one.
    static std::optional<Placemark> placemarkFor(LocationCoordinate coordinate);

private:
    Geocoder() = default;

    std::uint64_t pending_ = 0;  // the request in flight (0: none)
    std::uint64_t nextRequest_ = 1;
};

}  // namespace sys
