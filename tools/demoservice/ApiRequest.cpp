/*
 * Reads one request's parameters and files for a handler. The readers build on text(), which makes
 * a missing parameter and an empty one look alike. Bad input ends in an ApiError with kBadRequest.
 */
#include "tools/demoservice/ApiRequest.h"

#include <charconv>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"

namespace demoservice {

std::string ApiRequest::text(std::string_view key) const {
    return params_.find(key).value_or(std::string());
}

std::string ApiRequest::required(std::string_view key) const {
    std::string value = text(key);
    if (value.empty()) throw ApiError(kBadRequest, "缺少参数: " + std::string(key));
    return value;
}

std::int64_t ApiRequest::integer(std::string_view key, std::int64_t fallback) const {
    const std::string value = text(key);
    if (value.empty()) return fallback;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so "12a" gives 12 with `end` short of
    // the text. Overflow sets `error`.
    if (error != std::errc() || end != value.data() + value.size()) {
        throw ApiError(kBadRequest, "参数不是整数: " + std::string(key));
    }
    return number;
}

const UploadedFile* ApiRequest::file(std::string_view name) const {
    for (const UploadedFile& file : files_) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

std::string ApiRequest::absoluteUrl(std::string_view path) const {
    if (path.empty() || path.starts_with("http://") || path.starts_with("https://")) {
        return std::string(path);
    }
    // Only one slash goes, so "/pic/a.png" and "pic/a.png" give the same URL.
    if (path.front() == '/') path.remove_prefix(1);
    return baseUrl() + "/" + std::string(path);
}

}  // namespace demoservice
