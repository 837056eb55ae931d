#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace demoservice {

// The accounts of the XMPP server (prosody with its file storage) as the files it keeps them
// in: DATA/<domain>/accounts/<name>.dat, names encoded as the server encodes them (every
// character but a-z, A-Z and 0-9 as "%xx"), each a Lua table holding the password. The server
// reads the file at every login, so an account written while it runs can log in at once; its
// "internal_hashed" authentication replaces the password by its hashes at the first login.
// Writing files is what lets the service create a new user's account before it answers the
// sign-in, and all of them at start-up, without a process per account.
class IMAccountFiles {
public:
    IMAccountFiles(std::filesystem::path dataFolder, std::string domain);

    // Creates the account or gives it a new password. Throws std::runtime_error when the file
    // cannot be written.
    void write(std::string_view name, std::string_view password) const;
    std::filesystem::path fileOf(std::string_view name) const;

    // "local%2dhost" for "local-host": the server's spelling of a name in its file paths.
    static std::string encodedName(std::string_view name);

private:
    std::filesystem::path folder_;
};

}  // namespace demoservice
