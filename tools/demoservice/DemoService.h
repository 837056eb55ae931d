#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/demoservice/GoddessMemory.h"
#include "tools/demoservice/IMAccounts.h"
#include "tools/demoservice/LogFile.h"
#include "tools/demoservice/StorageLimits.h"

#include "tools/demoservice/ConnectionLimits.h"

namespace demoservice {

// The demo service: the REST API the client talks to, on 127.0.0.1, with its state in one
// SQLite file seeded from resources/demo/. Listening once the constructor returns; stopped by
// the destructor.
class DemoService {
public:
    struct Options {
        std::filesystem::path dataFolder = defaultDataFolder();  // holds "demo.sqlite"
        std::filesystem::path seedFolder = defaultSeedFolder();
        bool reset = false;  // start from the seed files again
        int port = 0;        // 0: a free port
        // The salt of the request signature ("signing_salt"); the client's setting.
        std::string signingSalt;
        // The key payment notifications are signed with ("pay_notify_key"), shared with the
        // payment kits' stand-ins. Empty: WeChat and Alipay orders stay unpaid.
        std::string payNotifyKey;
        // Seconds since 1970; the system clock when empty (tests move it).
        std::function<std::int64_t()> now;
        std::size_t maxBodyBytes = 8 * 1024 * 1024;
        // Deadlines, workers and connection counts; its body limit is `maxBodyBytes`.
        ConnectionLimits connections;
        // What a user may store, where it is more than a count.
        StorageLimits storage;
        // The XMPP server's accounts, where every user's IM account is created: at start-up
        // for the users there are, at sign-in for new ones. None: passwords are only issued.
        std::optional<IMAccountFiles> imServer;
        // The file the log goes to, checked for its size after every request; none: the log
        // goes to standard error as it is.
        std::shared_ptr<LogFile> logFile;
        // Run each time a request finds a stored file's row, before the file's bytes are opened
        // or read (a test holds a request there); none in the service.
        std::function<void()> storedFileFoundForTesting;
    };

    // Throws std::runtime_error when another service holds the data folder (before anything in
    // it changes; the folder stays this service's until it is destroyed), the store cannot be
    // opened or seeded, the IM accounts cannot be created, or the port is taken.
    explicit DemoService(Options options);
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    // The IM accounts of the seeded people and of the service's own notice sender, with
    // their passwords, as they stood at start-up.
    const std::vector<IMAccount>& seededIMAccounts() const;
    const IMAccount& systemIMAccount() const;
    // The scripted goddesses' memory, in the service's store; valid while the service is.
    std::shared_ptr<GoddessMemory> goddessMemory();

    // "demoservice" under the sandbox root.
    static std::filesystem::path defaultDataFolder();
    // resources/demo of the source tree this was built from.
    static std::filesystem::path defaultSeedFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demoservice
