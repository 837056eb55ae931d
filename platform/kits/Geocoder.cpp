/*
 * Turns a coordinate into a city's placemark from a fixed table and delivers the answer through
 * the main run loop. Each request takes a number and pending_ holds the latest one; a cancel or a
 * newer request changes it, which tells the posted step that it was overtaken. These fields have
 * no lock, so calls belong on the thread of that loop.
 */
#include "platform/kits/Geocoder.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

namespace {

struct Area {
    double south, west, north, east;
    const char* city;
    const char* province;
    const char* district;
};

// Rough boxes around the city areas; the municipalities are their own province. Every place of
// a box lies in the district of its city's centre.
constexpr Area kAreas[] = {
    {30.67, 120.85, 31.88, 122.12, "上海市", "上海市", "黄浦区"},
    {39.44, 115.42, 41.06, 117.51, "北京市", "北京市", "东城区"},
    {29.18, 118.34, 30.57, 120.72, "杭州市", "浙江省", "上城区"},
    {22.51, 112.95, 23.93, 113.68, "广州市", "广东省", "越秀区"},
    {22.44, 113.75, 22.87, 114.63, "深圳市", "广东省", "福田区"},
    {30.09, 102.99, 31.44, 104.90, "成都市", "四川省", "锦江区"},
};

}  // namespace

// The constructor is private, so make_shared cannot be used; shared_from_this needs the owner made
// here.
std::shared_ptr<Geocoder> Geocoder::create() {
    return std::shared_ptr<Geocoder>(new Geocoder());
}

std::optional<Placemark> Geocoder::placemarkFor(LocationCoordinate c) {
    // Edges are inclusive and the first match wins. For 31.23, 121.47 the first box fits, as 30.67
    // <= 31.23 <= 31.88 and 120.85 <= 121.47 <= 122.12.
    for (const Area& area : kAreas) {
        if (c.latitude >= area.south && c.latitude <= area.north && c.longitude >= area.west &&
            c.longitude <= area.east) {
            return Placemark{area.city, area.city, area.province, "中国", area.district};
        }
    }
    return std::nullopt;
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    const std::uint64_t request = nextRequest_++;
    pending_ = request;
    RunLoop::main().post(
        unbound([self = shared_from_this(), request, location, completion = std::move(completion)] {
            // If request 2 starts before request 1 is answered, pending_ is 2: request 1 reports a
            // cancel and leaves pending_ alone, then request 2 matches.
            const bool cancelled = self->pending_ != request;
            // Cleared before the completion runs, so a request started from inside it stays
            // pending.
            if (!cancelled) self->pending_ = 0;
            if (!completion) return;
            if (cancelled) {
                completion({}, Error{"geocoding cancelled", kErrorCancelled});
            } else if (const auto place = placemarkFor(location.coordinate)) {
                completion({*place}, std::nullopt);
            } else {
                completion({}, Error{"no place found", kErrorNoResult});
            }
        }));
}

void Geocoder::cancelGeocode() {
    // Numbers start at 1, so 0 matches no request; the completion hears of the cancel when its
    // posted step runs.
    pending_ = 0;
}

}  // namespace sys
