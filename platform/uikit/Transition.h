#pragma once

#include <string>

#include "platform/uikit/LayerAnimation.h"

namespace sys {

// A transition of a layer's whole content ("fade", "push", "moveIn", "reveal", or a named
// effect such as "cube"), from a side ("fromLeft", "fromRight", "fromTop", "fromBottom").
// It presents no key path; it is recorded on the view for tests and a renderer.
class Transition : public LayerAnimation {
public:
    Transition() = default;
    Transition(std::string type, std::string subtype)
        : type_(std::move(type)), subtype_(std::move(subtype)) {}

    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    const std::string& subtype() const { return subtype_; }
    void setSubtype(std::string subtype) { subtype_ = std::move(subtype); }

private:
    std::string type_ = "fade";
    std::string subtype_;
};

}  // namespace sys
