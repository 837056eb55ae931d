#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace demoservice {

// One of the service's people with the account the client logs in to the IM service with.
struct IMAccount {
    std::int64_t uid = 0;
    std::int64_t sex = 0;  // 1 a man; anything else a goddess
    std::string nickname;
    std::string avatar;  // as seeded: a path on the service ("pic/avatar/1001_LM.png")
    std::string name;
    std::string password;

    bool isGoddess() const { return sex != 1; }
};

// The IM accounts of the service's people, derived as the client derives them so that the
// service can create them on the IM server: the account name is the 16 hex digits in the
// middle of the MD5 of the user id, the password the same of the name followed by the salt
// (the client's setting "im_password_salt").
class IMAccounts {
public:
    static std::string nameFor(std::string_view uid);
    static std::string passwordFor(std::string_view name, std::string_view salt);
    // The people of users.json in the seed folder. Throws std::runtime_error when the file
    // cannot be read.
    static std::vector<IMAccount> seeded(const std::filesystem::path& seedFolder,
                                         std::string_view salt);
    // The service's own account, which sends the system notices (user id "666", sex 2).
    static IMAccount system(std::string_view salt);
};

}  // namespace demoservice
