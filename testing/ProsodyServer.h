#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

namespace testing {

// A prosody XMPP server of the test's own, in the foreground on 127.0.0.1: a free port, its
// config and data in a temporary folder, no TLS (loopback only), accounts made with prosodyctl.
// The constructor returns once the server accepts connections (it fails the test when prosody
// cannot start); the destructor stops it and removes the folder.
class ProsodyServer {
public:
    static constexpr const char* kDomain = "localhost";

    ProsodyServer();
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    int port() const { return port_; }
    std::string domain() const { return kDomain; }
    // Whether a prosody server can be run on this machine at all.
    static bool isInstalled();

    // Creates an account (prosodyctl register); false when that failed.
    bool addAccount(const std::string& name, const std::string& password);
    // Ends the server at once (SIGKILL), as a crash would; returns once it is gone.
    void kill();
    // Starts it again on the same port with the same accounts and stored messages.
    void start();
    bool isRunning() const { return pid_ > 0; }
    // What the server printed so far.
    std::string output() const;

private:
    void writeConfig() const;
    // Starts prosody and waits until it listens; false when it could not open the port.
    bool launch();
    void reap();

    std::filesystem::path folder_;
    std::filesystem::path config_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
};

}  // namespace testing
