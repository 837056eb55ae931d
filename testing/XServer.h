#pragma once

// An X server of a test's own: Xvfb on a display it picks itself, ended with the object. It
// does not reset when its last client goes (a reset refuses the next connections a moment).

#include <memory>
#include <string>

#include "testing/ChildProcess.h"

namespace testing {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty without Xvfb.
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::string display_;
};

}  // namespace testing
