/*
 * Starts Xvfb as a child process and learns its display number from the child's output. The
 * constructor does all the setup and may give up early, leaving the display empty; stop(),
 * resume() and the destructor therefore check for a process first. A server that refuses clients
 * also gets a cookie file, which lasts as long as the object.
 */
#include "testing/XServer.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/Random.h"

namespace testing {

namespace {

// An authority file of one cookie that stands for every display (Xauthority's format: family,
// address, display number, name, data, each after its big-endian length; family 0xFFFF is any).
bool writeCookieFile(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    const auto field = [&](const std::string& bytes) {
        // High byte first: the 18 bytes of the cookie's name are preceded by 0x00 0x12.
        out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF));
        out << bytes;
    };
    out.put('\xFF').put('\xFF');
    field("");
    field("");
    field("MIT-MAGIC-COOKIE-1");
    std::string cookie;
    const std::string hex = sys::Random::unguessableHex(16);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        cookie.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    field(cookie);
    return static_cast<bool>(out.flush());
}

}  // namespace

XServer::XServer(Clients clients) {
    using namespace std::chrono_literals;
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    std::vector<std::string> args = {"Xvfb",     "-displayfd", "1", "-nolisten", "tcp",
                                     "-noreset", "-screen",    "0", "800x800x24"};
    if (clients == Clients::Refused) {
        cookies_ = std::filesystem::temp_directory_path() /
                   ("xserver-cookies-" + sys::Random::unguessableHex(8));
        // The path is already kept, so the destructor removes even a half-written file.
        if (!writeCookieFile(cookies_)) return;
        args.insert(args.end(), {"-auth", cookies_.string()});
    }
    process_ = std::make_unique<ChildProcess>(args);
    std::string number;
    // The display's number is the first whole line of digits Xvfb writes.
    process_->waitForOutput(
        [&](const std::string& out) {
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                // getline also yields an unfinished last line, so the newline is looked for too:
                // "12" of a coming "123" is not taken.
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
    if (process_) {
        // A stopped process acts on SIGTERM only once it continues, so resuming comes first.
        process_->resume();
        process_->signal(SIGTERM);
    }
    if (!cookies_.empty()) {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(cookies_, ignored);
    }
}

void XServer::stop() {
    if (process_) process_->stop();
}

void XServer::resume() {
    if (process_) process_->resume();
}

}  // namespace testing
