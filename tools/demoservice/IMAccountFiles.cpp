#include "tools/demoservice/IMAccountFiles.h"

#include <cstdio>
#include <stdexcept>

#include "platform/foundation/File.h"

namespace demoservice {
namespace {

bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The text with every byte but the letters and digits replaced by what `escape` makes of it.
template <class Escape>
std::string escapedBytes(std::string_view text, Escape escape) {
    std::string escaped;
    for (const char c : text) {
        escaped += isAlphanumeric(c) ? std::string(1, c) : escape(static_cast<unsigned char>(c));
    }
    return escaped;
}

// A Lua string literal of any bytes, each other byte as a three-digit decimal escape: no byte
// can end the literal or the table, and no digit after an escape can join it.
std::string luaLiteral(std::string_view text) {
    return "\"" +
           escapedBytes(text,
                        [](unsigned char byte) {
                            char escape[5];
                            std::snprintf(escape, sizeof escape, "\\%03u", byte);
                            return std::string(escape);
                        }) +
           "\"";
}

}  // namespace

IMAccountFiles::IMAccountFiles(std::filesystem::path dataFolder, std::string domain)
    : folder_(std::move(dataFolder) / encodedName(domain) / "accounts") {}

std::string IMAccountFiles::encodedName(std::string_view name) {
    return escapedBytes(name, [](unsigned char byte) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02x", byte);
        return std::string(escape);
    });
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
