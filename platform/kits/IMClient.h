#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace sys {

// The instant-messaging service's client: one process-wide object that logs an account in and
// out and keeps the local message store. Callbacks arrive on the main run loop.
class IMClient {
public:
    // (login information, error): a login succeeded when the information is a dictionary and
    // there is no error.
    using LoginCompletion = std::function<void(const Value& loginInfo, std::optional<Error> error)>;

    // The process's client (a LocalIMClient).
    static IMClient& shared();

    virtual ~IMClient() = default;

    // Logs the account in asynchronously.
    virtual void login(std::string username, std::string password, LoginCompletion completion) = 0;
    virtual bool isLoggedIn() const = 0;
    // Synchronous; `unbindDeviceToken` also stops pushes to this device.
    virtual void logoff(bool unbindDeviceToken) = 0;

    // Brings the local store to the client's current format; none on success.
    virtual std::optional<Error> migrateLocalData() = 0;
    virtual void loadLocalData() = 0;
    // Loads the stored conversations into the client's conversation list.
    virtual void loadAllConversationsFromDatabase(bool appendToChat) = 0;
};

}  // namespace sys
