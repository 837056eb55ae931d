#pragma once

#include <memory>

#include "platform/uikit/Object.h"

namespace sys {
class ViewController;
}

// Builds the screen that shows a routed model; the base builds none.
class ControllerFactory {
public:
    static std::shared_ptr<sys::ViewController> viewControllerWithModel(
        const std::shared_ptr<sys::Object>& model);
};
