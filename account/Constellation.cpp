/*
 * Builds a star sign from an id or a name. Both lookups check their input against the same table,
 * return null when it does not match, and otherwise go through make(), which picks the badge.
 */
#include "account/Constellation.h"

#include <array>

#include "platform/foundation/TextNumbers.h"

namespace {

// The position gives the id, index plus one, so the order must not change: "魔羯" at index 9 is id
// 10 and names "constellation_10" or "constellation_blue_10".
constexpr std::array<std::string_view, 12> kNames{"白羊", "金牛", "双子", "巨蟹", "狮子", "处女",
                                                  "天秤", "天蝎", "射手", "魔羯", "水瓶", "双鱼"};

}  // namespace

std::shared_ptr<Constellation> Constellation::make(std::string cid, std::int64_t gender) {
    auto sign = std::make_shared<Constellation>();
    const std::string prefix = gender == 0 ? "constellation_" : "constellation_blue_";
    sign->setImage(sys::Image::named(prefix + cid));
    // The move comes last because the image name above is still built from cid.
    sign->setCid(std::move(cid));
    return sign;
}

std::shared_ptr<Constellation> Constellation::getConstellationWithCid(std::string_view cid,
                                                                      std::int64_t gender) {
    const std::int64_t id = sys::TextNumbers::integerValue(cid);
    if (id < 1 || id > static_cast<std::int64_t>(kNames.size())) return nullptr;
    return make(std::string(cid), gender);
}

std::shared_ptr<Constellation> Constellation::getConstellationWithName(std::string_view name,
                                                                       std::int64_t gender) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return make(std::to_string(i + 1), gender);
    }
    return nullptr;
}
