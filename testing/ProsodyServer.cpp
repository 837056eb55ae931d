/*
 * Runs prosody as a child process and drives it with signals, a config file it rewrites and the
 * text the server prints. Each start goes through launch, which gives up the held port, starts the
 * process and waits until it offers logins; kill does the reverse and takes the port again.
 * Settings such as tls_ and archive_ are members that writeConfig turns into text, so a change
 * takes effect through restartWithNewConfig. Accounts outlast restarts because the data folder
 * stays the same until the destructor removes it.
 */
#include "testing/ProsodyServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/XmppLoginProbe.h"

namespace testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr int kPortAttempts = 5;

// A port nobody listens on right now (the server takes it a moment later; when another
// program was quicker, the server is started again on another one).
int freePort() {
    // Binding to port 0 lets the system choose, and getsockname tells which port it was. The
    // socket is closed before the return, so nothing reserves the number; 0 means that none was
    // found.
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

// Takes `port` on 127.0.0.1 without listening on it: connections to it are refused, and no
// other program is given it. Only when the ended server's connections still linger on the port
// (which keeps it from others too) is it taken beside them. -1 when it could not be taken.
int holdPort(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The plain bind comes first because it is the stronger hold: on Linux two sockets can share
    // an address when both set SO_REUSEADDR and neither listens. A new socket is made for each
    // try.
    for (const int reuse : {0, 1}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

// Tries each folder of PATH in turn: with "/usr/local/bin:/usr/bin", prosody is looked for as
// /usr/local/bin/prosody, then as /usr/bin/prosody. Without a PATH the two usual system folders
// are searched.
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

// The process id and the counter keep servers apart, both within one test program and between
// programs running side by side: the second server of process 4321 gets a folder ending in
// "4321-1". When prosody is missing or does not start, process_ stays null, which isRunning
// reports.
ProsodyServer::ProsodyServer() {
    static std::atomic<unsigned> counter{0};
    folder_ = fs::temp_directory_path() /
              ("drapolix-prosody-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "certs");
    config_ = folder_ / "prosody.cfg.lua";
    if (!isInstalled()) {
        ADD_FAILURE() << "prosody is not installed (scripts/bootstrap installs it)";
        return;
    }
    // Each attempt needs a new port and a config that names it, since the port may be lost between
    // freePort and prosody's own bind.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        port_ = freePort();
        writeConfig();
        if (launch()) return;
    }
    ADD_FAILURE() << "prosody did not start:\n" << output();
}

ProsodyServer::~ProsodyServer() {
    if (process_) {
        // A polite stop first; a server that does not end within the time is killed.
        process_->signal(SIGTERM);
        // The condition is never true, so no printed line cuts this wait short. A paused server
        // does not act on SIGTERM until it is continued; SIGKILL ends it even while stopped.
        process_->waitForOutput([](const std::string&) { return false; }, seconds(10));
        process_->signal(SIGKILL);
        process_->wait();
        process_.reset();
    }
    if (heldPort_ >= 0) ::close(heldPort_);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder_, ec);
}

// Writes the whole file anew from the members; the stream closes on return, so the text is
// complete before launch has prosody read it. The log must go to stdout, because launch finds its
// ready line there, and the server must stay in the foreground, so that the signals reach it.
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
        << "modules_enabled = { \"roster\", \"saslauth\", \"disco\", \"ping\", \"posix\", "
           "\"smacks\""
        << (archive_ ? ", \"mam\"" : "") << (tls_ ? ", \"tls\"" : "") << " }\n"
        << "modules_disabled = { \"s2s\" }\n"
        << "smacks_max_unacked_stanzas = " << unacknowledgedBeforeAsking_ << "\n"
        << "VirtualHost \"" << kDomain << "\"\n";
}

bool ProsodyServer::launch() {
    // Our own hold has to go first, or prosody could not bind the port.
    if (heldPort_ >= 0) {
        ::close(heldPort_);
        heldPort_ = -1;
    }
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"prosody", "--config", config_.string(), "-F"});
    const std::string ready = "Activated service 'c2s' on [127.0.0.1]:" + std::to_string(port_);
    bool listening = false;
    process_->waitForOutput(
        [&](const std::string& output) {
            listening = output.find(ready) != std::string::npos;
            // A failed bind ends the wait too, so that a lost port is noticed without using up the
            // 30 seconds.
            return listening || output.find("Failed to open server port") != std::string::npos;
        },
        seconds(30));
    if (!listening) {
        kill();
        return false;
    }
    // An open port is not enough: the server must also offer logins for kDomain. The deadline is
    // checked after a failed probe, so at least one is made.
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (!sys::offersLogins(port_, kDomain, std::chrono::seconds(5))) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill();
            return false;
        }
    }
    return true;
}

// The order matters: the process must be gone before its port can be bound, and its output is
// copied before process_ is dropped, so that output() can still show why a start failed. With no
// process this does nothing, and a port already held stays held.
void ProsodyServer::kill() {
    if (!process_) return;
    process_->signal(SIGKILL);
    process_->wait();
    lastOutput_ = process_->output();
    process_.reset();
    heldPort_ = holdPort(port_);
}

void ProsodyServer::start() {
    if (process_) return;
    if (!launch()) ADD_FAILURE() << "prosody did not start again:\n" << output();
}

void ProsodyServer::pause() {
    if (process_) process_->signal(SIGSTOP);
}

void ProsodyServer::resume() {
    if (process_) process_->signal(SIGCONT);
}

// The key is left without a passphrase (-nodes), so prosody can load it unattended. When openssl
// fails, the running server and its config are left as they were; otherwise tls_ stays set for
// later restarts.
fs::path ProsodyServer::offerTls() {
    // prosody finds <domain>.crt and <domain>.key in its "certificates" folder when it starts.
    const fs::path certificate = folder_ / "certs" / (std::string(kDomain) + ".crt");
    const fs::path key = folder_ / "certs" / (std::string(kDomain) + ".key");
    ChildProcess make({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                       std::string("/CN=") + kDomain, "-addext",
                       std::string("subjectAltName=DNS:") + kDomain, "-keyout", key.string(),
                       "-out", certificate.string()});
    if (make.wait() != 0) {
        ADD_FAILURE() << "openssl could not make a certificate:\n" << make.output();
        return {};
    }
    tls_ = true;
    restartWithNewConfig();
    return certificate;
}

void ProsodyServer::leaveArchiveOut() {
    archive_ = false;
    restartWithNewConfig();
}

void ProsodyServer::askForAcknowledgementsAfter(int stanzas) {
    unacknowledgedBeforeAsking_ = stanzas;
    restartWithNewConfig();
}

// Works on a server that is down as well: kill then returns at once and start launches it. port_
// does not change, so clients find it where it was.
void ProsodyServer::restartWithNewConfig() {
    kill();
    writeConfig();
    start();
}

bool ProsodyServer::addAccount(const std::string& name, const std::string& password) {
    // prosodyctl gets the server's own config, so the account lands in the same data folder.
    ChildProcess register_(
        {"prosodyctl", "--config", config_.string(), "register", name, kDomain, password});
    return register_.wait() == 0;
}

std::string ProsodyServer::output() const {
    return process_ ? process_->output() : lastOutput_;
}

}  // namespace testing
