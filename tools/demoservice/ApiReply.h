#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/ReplyBytes.h"

namespace demoservice {

// The reply envelope {"errCode", "errMsg", "data", "common"}.
struct ApiReply {
    std::int64_t errCode = kSuccess;
    std::string errMsg;
    sys::Value data = sys::Value::dictionary();
    // Reward and promotion reactions the client reads from GET replies ("point", "url_info").
    sys::Value common = sys::Value::dictionary();
    // A refusal that still keeps what the handler wrote (a counted wrong try); a success
    // always keeps it.
    bool keepsChanges = false;
    // The reply hands out secrets (a sign-in's token and IM password): it is not kept for a
    // replay of the request's nonce.
    bool holdsSecrets = false;

    static ApiReply success(sys::Value data = sys::Value::dictionary()) {
        ApiReply reply;
        reply.data = std::move(data);
        return reply;
    }
    static ApiReply failure(std::int64_t code, std::string message) {
        ApiReply reply;
        reply.errCode = code;
        reply.errMsg = std::move(message);
        return reply;
    }

    bool succeeded() const { return errCode == kSuccess; }
    std::string json() const;
};

// Bytes that are no envelope (pictures).
struct RawReply {
    int status = 200;
    std::string contentType;
    std::string body;
    // When set, the bytes sent instead of `body`, read as the client takes them (a drawn
    // picture, a stored file).
    std::shared_ptr<const ReplyBytes> bytes = {};
};

}  // namespace demoservice
