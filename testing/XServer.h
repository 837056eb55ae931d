#pragma once

// An X server of a test's own: Xvfb on a display it picks itself, ended with the object. It
// does not reset when its last client goes (a reset refuses the next connections a moment).

#include <filesystem>
#include <memory>
#include <string>

#include "testing/ChildProcess.h"

namespace testing {

class XServer {
public:
    // Refused: the server asks every client for a cookie that no client has, as a display
    // whose access is closed to the program does ("Authorization required").
    enum class Clients { Accepted, Refused };

    explicit XServer(Clients clients = Clients::Accepted);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty without Xvfb.
    const std::string& display() const { return display_; }

    // Stops the server (SIGSTOP): the kernel still takes connections, and the server answers
    // nothing until resume().
    void stop();
    void resume();

private:
    std::unique_ptr<ChildProcess> process_;
    std::string display_;
    std::filesystem::path cookies_;
};

}  // namespace testing
