#pragma once

#include "shell/ControllerFactory.h"

// An omnibus with an id gives its detail screen.
class OmnibusControllerFactory : public ControllerFactory {
public:
    static std::shared_ptr<sys::ViewController> viewControllerWithModel(
        const std::shared_ptr<sys::Object>& model);
};
