#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// MD5 digests of texts, bytes and files.

// MD5 of the text's UTF-8 bytes up to the first zero byte, as 32 upper-case hex digits.
std::string MD5Hash(std::string_view text);

// MD5 of the bytes as 32 lower-case hex digits.
std::string dataMD5(const sys::Data& data);

// MD5 of the file's bytes as 32 lower-case hex digits; "ERROR GETTING FILE MD5" when the file
// cannot be read.
std::string fileMD5(const std::filesystem::path& path);
