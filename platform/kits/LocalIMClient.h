#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/IMClient.h"

namespace sys {

// The IM client of this platform. The service's side of it is driven by the caller: a login
// waits until completePendingLogin() answers it, the way the service would. Every request the
// client receives is recorded in order.
class LocalIMClient final : public IMClient {
public:
    struct LoginRequest {
        std::string username;
        std::string password;
        friend bool operator==(const LoginRequest&, const LoginRequest&) = default;
    };

    static LocalIMClient& shared();

    LocalIMClient(const LocalIMClient&) = delete;
    LocalIMClient& operator=(const LocalIMClient&) = delete;

    void login(std::string username, std::string password, LoginCompletion completion) override;
    bool isLoggedIn() const override;
    void logoff(bool unbindDeviceToken) override;
    std::optional<Error> migrateLocalData() override;
    void loadLocalData() override;
    void loadAllConversationsFromDatabase(bool appendToChat) override;

    // The logged-in account's name; empty while logged out.
    std::string loggedInUsername() const;

    // ---- The service's side.
    // Every login asked for, oldest first.
    std::vector<LoginRequest> loginRequests() const;
    std::size_t pendingLoginCount() const;
    // Answers the oldest pending login; its completion runs on the main run loop. False when
    // no login is pending.
    bool completePendingLogin(bool success);
    // The requests received, in order, as calls: "login(name)", "logoff(false)",
    // "migrateLocalData()", "loadLocalData()", "loadAllConversationsFromDatabase(true)".
    std::vector<std::string> requests() const;
    // What the next migrations report (none: they succeed).
    void setMigrationError(std::optional<Error> error);

    // Logged out, nothing pending, nothing recorded.
    void resetForTesting();

private:
    struct PendingLogin {
        std::string username;
        LoginCompletion completion;
    };

    LocalIMClient() = default;
    void record(std::string request);

    mutable std::mutex mutex_;
    bool loggedIn_ = false;
    std::string username_;
    std::deque<PendingLogin> pending_;
    std::vector<LoginRequest> loginRequests_;
    std::vector<std::string> requests_;
    std::optional<Error> migrationError_;
};

}  // namespace sys
