#include "shell/NSString_Hashing.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"

std::string MD5Hash(std::string_view text) {
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return sys::Digest::md5Hex(text, /*upperCase=*/true);
}

std::string dataMD5(const sys::Data& data) {
    return sys::Digest::md5Hex(data);
}

std::string fileMD5(const std::filesystem::path& path) {
    const auto bytes = sys::readFile(path);
    if (!bytes) return "ERROR GETTING FILE MD5";
    return sys::Digest::md5Hex(*bytes);
}
