#include "testing/ProsodyServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr int kPortAttempts = 5;

// A port nobody listens on right now (the server takes it a moment later).
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Starts a program with standard output and error into a pipe (its reading end in `output`).
// The program dies with the thread that started it.
pid_t spawn(const std::vector<std::string>& args, int& output) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output = pipeFds[0];
    if (pid < 0) ::close(pipeFds[0]);
    return pid;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

bool ProsodyServer::isInstalled() {
    return onPath("prosody") && onPath("prosodyctl");
}

ProsodyServer::ProsodyServer() {
    static std::atomic<unsigned> counter{0};
    folder_ = fs::temp_directory_path() / ("drapolix-prosody-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "certs");
    config_ = folder_ / "prosody.cfg.lua";
    if (!isInstalled()) {
        ADD_FAILURE() << "prosody is not installed (scripts/bootstrap installs it)";
        return;
    }
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        port_ = freePort();
        writeConfig();
        if (launch()) return;
    }
    ADD_FAILURE() << "prosody did not start:\n" << output();
}

ProsodyServer::~ProsodyServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        std::unique_lock lock(mutex_);
        const bool ended = changed_.wait_for(lock, kStopTimeout, [&] { return ended_; });
        lock.unlock();
        if (!ended) ::kill(pid_, SIGKILL);
        reap();
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void ProsodyServer::writeConfig() const {
    const std::string dir = folder_.string();
    std::ofstream out(config_);
    out << "run_as_root = true\n"
        << "daemonize = false\n"
        << "pidfile = \"" << dir << "/prosody.pid\"\n"
        << "data_path = \"" << dir << "/data\"\n"
        << "certificates = \"" << dir << "/certs\"\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << port_ << " }\n"
        << "c2s_direct_tls_ports = { }\n"
        << "legacy_ssl_ports = { }\n"
        << "s2s_ports = { }\n"
        << "c2s_require_encryption = false\n"
        << "authentication = \"internal_hashed\"\n"
        << "storage = \"internal\"\n"
        << "log = { info = \"*stdout\" }\n"
        << "modules_enabled = { \"roster\", \"saslauth\", \"disco\", \"ping\", \"posix\" }\n"
        << "modules_disabled = { \"s2s\" }\n"
        << "VirtualHost \"" << kDomain << "\"\n";
}

bool ProsodyServer::launch() {
    int output = -1;
    pid_ = spawn({"prosody", "--config", config_.string(), "-F"}, output);
    if (pid_ <= 0) return false;
    std::size_t from;
    {
        std::lock_guard lock(mutex_);
        ended_ = false;
        from = output_.size();
    }
    reader_ = std::thread([this, output] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        ::close(output);
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    });
    const std::string ready =
        "Activated service 'c2s' on [127.0.0.1]:" + std::to_string(port_);
    bool listening = false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kStartTimeout, [&] {
            listening = output_.find(ready, from) != std::string::npos;
            return listening || ended_ ||
                   output_.find("Failed to open server port", from) != std::string::npos;
        });
    }
    if (!listening) kill();
    return listening;
}

void ProsodyServer::reap() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (reader_.joinable()) reader_.join();
    pid_ = -1;
}

void ProsodyServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap();
}

void ProsodyServer::start() {
    if (pid_ > 0) return;
    if (!launch()) ADD_FAILURE() << "prosody did not start again:\n" << output();
}

bool ProsodyServer::addAccount(const std::string& name, const std::string& password) {
    int output = -1;
    const pid_t pid =
        spawn({"prosodyctl", "--config", config_.string(), "register", name, kDomain, password},
              output);
    if (pid <= 0) return false;
    char buffer[1024];
    while (::read(output, buffer, sizeof buffer) > 0) {
    }
    ::close(output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ProsodyServer::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace testing
