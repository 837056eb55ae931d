#include "testing/XServer.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <vector>

namespace testing {

XServer::XServer() {
    using namespace std::chrono_literals;
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "800x800x24"});
    std::string number;
    // The display's number is the first whole line of digits Xvfb writes.
    process_->waitForOutput(
        [&](const std::string& out) {
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos &&
                    out.find(line + "\n") != std::string::npos) {
                    number = line;
                    return true;
                }
            }
            return false;
        },
        10s);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (process_) process_->signal(SIGTERM);
}

}  // namespace testing
