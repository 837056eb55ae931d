/*
 * Keeps the account state in memory and plays the messaging service without a network. login()
 * only queues a request; completePendingLogin() takes the oldest one, updates the account state
 * and posts the completion to the main run loop. The other client calls record themselves and
 * return at once. One mutex guards all of this state.
 */
#include "platform/kits/LocalIMClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"

namespace sys {
namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

LocalIMClient& LocalIMClient::shared() {
    static LocalIMClient& client = []() -> LocalIMClient& {
        static LocalIMClient instance;
        TestReset::add([] { instance.resetForTesting(); });
        return instance;
    }();
    return client;
}

// Takes no lock: callers already hold mutex_, which is not recursive and must not be locked again
// here.
void LocalIMClient::record(std::string request) {
    requests_.push_back(std::move(request));
}

void LocalIMClient::login(std::string username, std::string password, LoginCompletion completion) {
    std::lock_guard lock(mutex_);
    record("login(" + username + ")");
    // username is copied because the next line moves it. The password goes into this list but not
    // into the recorded text.
    loginRequests_.push_back({username, std::move(password)});
    pending_.push_back({std::move(username), std::move(completion)});
}

bool LocalIMClient::isLoggedIn() const {
    std::lock_guard lock(mutex_);
    return loggedIn_;
}

void LocalIMClient::logoff(bool unbindDeviceToken) {
    std::lock_guard lock(mutex_);
    record("logoff(" + boolText(unbindDeviceToken) + ")");
    // Queued logins are left alone, so one answered with success after this logs its account in.
    loggedIn_ = false;
    username_.clear();
}

std::optional<Error> LocalIMClient::migrateLocalData() {
    std::lock_guard lock(mutex_);
    record("migrateLocalData()");
    // The error is copied, not consumed: each migration reports it until setMigrationError() or a
    // reset replaces it.
    return migrationError_;
}

void LocalIMClient::loadLocalData() {
    std::lock_guard lock(mutex_);
    record("loadLocalData()");
}

void LocalIMClient::loadAllConversationsFromDatabase(bool appendToChat) {
    std::lock_guard lock(mutex_);
    record("loadAllConversationsFromDatabase(" + boolText(appendToChat) + ")");
}

std::string LocalIMClient::loggedInUsername() const {
    std::lock_guard lock(mutex_);
    return username_;
}

std::vector<LocalIMClient::LoginRequest> LocalIMClient::loginRequests() const {
    std::lock_guard lock(mutex_);
    return loginRequests_;
}

std::size_t LocalIMClient::pendingLoginCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

bool LocalIMClient::completePendingLogin(bool success) {
    PendingLogin answered;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return false;
        answered = std::move(pending_.front());
        pending_.pop_front();
        // The state changes before the completion is posted. A refusal leaves both fields as they
        // were, so an account logged in earlier stays logged in.
        if (success) {
            loggedIn_ = true;
            username_ = answered.username;
        }
    }
    Value info;
    std::optional<Error> error;
    if (success) {
        info = Value::dictionary({{"username", answered.username}});
    } else {
        error = Error{"IM login refused", 1};
    }
    if (answered.completion) {
        // The completion runs later from the loop without mutex_ held, so it can call this client
        // again. A null completion is skipped, but its login still counts as answered.
        RunLoop::main().post([completion = std::move(answered.completion), info, error] {
            completion(info, error);
        });
    }
    return true;
}

std::vector<std::string> LocalIMClient::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalIMClient::setMigrationError(std::optional<Error> error) {
    std::lock_guard lock(mutex_);
    migrationError_ = std::move(error);
}

void LocalIMClient::resetForTesting() {
    std::lock_guard lock(mutex_);
    loggedIn_ = false;
    username_.clear();
    pending_.clear();
    loginRequests_.clear();
    requests_.clear();
    migrationError_.reset();
}

}  // namespace sys
