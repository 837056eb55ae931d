#include "tools/demoservice/IMAccountFiles.h"

#include <cstdio>
#include <stdexcept>

#include "platform/foundation/File.h"

namespace demoservice {
namespace {

bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A Lua string literal of any bytes: the letters and digits as they are, everything else as a
// decimal escape, so no byte can end the literal or the table.
std::string luaLiteral(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (isAlphanumeric(c)) {
            literal += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned char>(c));
            literal += escape;
        }
    }
    return literal + "\"";
}

}  // namespace

IMAccountFiles::IMAccountFiles(std::filesystem::path dataFolder, std::string domain)
    : folder_(std::move(dataFolder) / encodedName(domain) / "accounts") {}

std::string IMAccountFiles::encodedName(std::string_view name) {
    std::string encoded;
    for (const char c : name) {
        if (isAlphanumeric(c)) {
            encoded += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02x", static_cast<unsigned char>(c));
            encoded += escape;
        }
    }
    return encoded;
}

std::filesystem::path IMAccountFiles::fileOf(std::string_view name) const {
    return folder_ / (encodedName(name) + ".dat");
}

void IMAccountFiles::write(std::string_view name, std::string_view password) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::string table = "return {\n\t[\"password\"] = " + luaLiteral(password) + ";\n};\n";
    // The password in clear: readable by the service's own user only.
    constexpr auto kOwnerOnly =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (error || !sys::writeFileAtomically(fileOf(name), table, kOwnerOnly)) {
        throw std::runtime_error("cannot write the IM account " + std::string(name) + " in " +
                                 folder_.string());
    }
}

}  // namespace demoservice
