#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demoservice/IMAccountFiles.h"
#include "tools/demoservice/Store.h"

namespace demoservice {

// One of the service's people with the account they log in to the IM service with.
struct IMAccount {
    std::int64_t uid = 0;
    std::int64_t sex = 0;  // 1 a man; anything else a goddess
    std::string nickname;
    std::string avatar;  // as seeded: a path on the service ("pic/avatar/1001_LM.png")
    std::string name;
    std::string password;

    bool isGoddess() const { return sex != 1; }
};

// The IM accounts of the service's people. The account name is public, derived from the user
// id as the client derives it (the 16 hex digits in the middle of the MD5 of the id); the
// password is the service's secret: 32 random hex digits issued once per user, kept in the
// store and handed to that user alone in the sign-in reply. The service's own account, which
// sends the system notices (user id "666"), gets one the same way and never hands it out.
class IMAccounts {
public:
    static constexpr std::int64_t kSystemUid = 666;
    static constexpr const char* kSystemNickname = "系统通知";
    // "im_account_files": the password last written to each account's file on the server.
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS im_accounts (uid INTEGER PRIMARY KEY, password TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS im_account_files (uid INTEGER PRIMARY KEY,"
        " password TEXT NOT NULL)";

    static std::string nameFor(std::string_view uid);
    static std::string nameFor(std::int64_t uid) { return nameFor(std::to_string(uid)); }
    // 128 bits from the kernel's random source as 32 lower-case hex digits.
    static std::string newPassword();

    // Accounts are created on that XMPP server from now on; without one, passwords are
    // issued and kept only.
    void useServer(IMAccountFiles server) { server_ = std::move(server); }

    // The user's IM password, issued and stored the first time it is asked for; the account
    // exists on the server before it returns. Throws std::runtime_error when it cannot be
    // created there.
    std::string passwordOf(Store& store, std::int64_t uid) const;
    // Issues a password to every user of the store and to the system account that have none,
    // and creates on the server every account whose file is missing there (the server's folder
    // may be new) or was last written with another password. An account's file is written
    // only then, here and at a sign-in: the server replaces the password in it by its hashes at
    // the first login, so its text cannot tell, and rewriting every file at every start cost
    // the start an fsync apiece.
    void provisionAll(Store& store) const;

    // The people of users.json in the seed folder with their passwords from the store (after
    // provisionAll). Throws std::runtime_error when the file cannot be read.
    static std::vector<IMAccount> seeded(Store& store, const std::filesystem::path& seedFolder);
    static IMAccount system(Store& store);
    // The user whose IM account and password these are, as the service issued them.
    static std::optional<std::int64_t> userOfLogin(Store& store, std::string_view account,
                                                   std::string_view password);

private:
    static std::optional<std::string> storedPassword(Store& store, std::int64_t uid);
    static std::string issue(Store& store, std::int64_t uid);
    // Writes the account's file unless the server has it with this password already.
    void putOnServer(Store& store, std::int64_t uid, const std::string& password,
                     const sys::Value& written) const;

    std::optional<IMAccountFiles> server_;
};

}  // namespace demoservice
