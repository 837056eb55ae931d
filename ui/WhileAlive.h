#pragma once

#include <memory>
#include <utility>

#include "platform/uikit/ViewController.h"

// A callback for requests, timers and delayed steps that outlive their screen: it holds the
// screen weakly and runs `action(screen, args...)` only while the screen still exists.
template <class Screen, class Action>
auto whileAlive(const std::weak_ptr<sys::ViewController>& weakSelf, Action action) {
    return [weakSelf, action](auto&&... args) {
        if (const auto self = std::static_pointer_cast<Screen>(weakSelf.lock()))
            action(*self, std::forward<decltype(args)>(args)...);
    };
}
