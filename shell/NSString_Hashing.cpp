/*
 * Wraps one digest routine for three kinds of input; the file variant reads the whole file into
 * memory before hashing it.
 */
#include "shell/NSString_Hashing.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"

std::string MD5Hash(std::string_view text) {
    // Without a zero byte find gives npos, and substr then keeps the whole text.
    return sys::Digest::md5Hex(text.substr(0, text.find('\0')), /*upperCase=*/true);
}

std::string dataMD5(const sys::Data& data) {
    return sys::Digest::md5Hex(data);
}

std::string fileMD5(const std::filesystem::path& path) {
    const auto bytes = sys::readFile(path);
    if (!bytes) return "ERROR GETTING FILE MD5";
    return sys::Digest::md5Hex(*bytes);
}
