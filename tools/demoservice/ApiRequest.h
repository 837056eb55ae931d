#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demoservice/FormParams.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/UploadedFile.h"

namespace demoservice {

// What a handler sees of one request: its parameters, files, the signed-in user (when the
// route asked for one or the token was good), the store inside the request's transaction, the
// service's clock and base URL.
class ApiRequest {
public:
    struct Context {
        Store& store;
        std::int64_t now = 0;  // seconds since 1970
        std::string baseUrl;   // "http://127.0.0.1:PORT"
        std::optional<std::int64_t> userId;
        std::string clientAddress = {};  // the caller's IP address
    };

    ApiRequest(const FormParams& params, const std::vector<UploadedFile>& files, Context context)
        : params_(params), files_(files), context_(std::move(context)) {}

    // A plain parameter; "" when missing.
    std::string text(std::string_view key) const;
    // A plain parameter that must be present and non-empty; otherwise ApiError 400.
    std::string required(std::string_view key) const;
    // A plain parameter read as a whole decimal number; `fallback` when missing or empty,
    // ApiError 400 when it is something else.
    std::int64_t integer(std::string_view key, std::int64_t fallback) const;
    // Items sent as "key[]" and entries sent as "key[sub]".
    std::vector<std::string> list(std::string_view key) const { return params_.list(key); }
    std::map<std::string, std::string> dictionary(std::string_view key) const {
        return params_.dictionary(key);
    }
    const FormParams& params() const { return params_; }

    const std::vector<UploadedFile>& files() const { return files_; }
    // The first file part of that field, or null.
    const UploadedFile* file(std::string_view name) const;

    // The signed-in user; none on a public route without a good token.
    std::optional<std::int64_t> userId() const { return context_.userId; }
    Store& store() const { return context_.store; }
    std::int64_t now() const { return context_.now; }
    const std::string& baseUrl() const { return context_.baseUrl; }
    const std::string& clientAddress() const { return context_.clientAddress; }
    // A stored picture or page path ("pic/avatar/1001_LM.png") as a full URL on this service;
    // full URLs and "" stay as they are.
    std::string absoluteUrl(std::string_view path) const;

private:
    const FormParams& params_;
    const std::vector<UploadedFile>& files_;
    Context context_;
};

}  // namespace demoservice
