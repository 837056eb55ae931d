#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/uikit/Image.h"

// A star sign and the badge shown beside a user: "constellation_<id>" for a goddess (gender 0),
// "constellation_blue_<id>" for anyone else. Ids run from 1 ("白羊") to 12 ("双鱼").
class Constellation {
public:
    // The id text as given when its leading integer lies in 1 to 12; otherwise none. An id with
    // a leading zero passes but names no image.
    static std::shared_ptr<Constellation> getConstellationWithCid(std::string_view cid,
                                                                  std::int64_t gender);
    // One of the twelve two-character names, exactly; otherwise none.
    static std::shared_ptr<Constellation> getConstellationWithName(std::string_view name,
                                                                   std::int64_t gender);

    const std::string& cid() const { return cid_; }
    void setCid(std::string cid) { cid_ = std::move(cid); }
    // Neither lookup fills it.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const sys::ImagePtr& image() const { return image_; }
    void setImage(sys::ImagePtr image) { image_ = std::move(image); }

private:
    static std::shared_ptr<Constellation> make(std::string cid, std::int64_t gender);

    std::string cid_;
    std::string name_;
    sys::ImagePtr image_;
};
