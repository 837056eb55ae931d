#include "tools/demoservice/Dispatcher.h"

#include <exception>
#include <optional>
#include <string_view>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/RequestNonces.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"

namespace demoservice {

struct Dispatcher::Outcome {
    OutgoingReply reply;
    std::int64_t code = kSuccess;
    std::string message;
    std::string note;  // for the log: the signature's verdict, the caller
};

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

// Stands for the caller's session token in a reply kept for a replay. A JSON body never holds
// the raw control character, so no text a client sent can pass for it.
constexpr std::string_view kTokenMark = "\x01";

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// Appends the request's path for the log, without a secret its raw route says it carries
// (whatever the method: a HEAD, or a refused one, carries it as well).
void appendLoggedPath(std::string& line, const Router& router, const IncomingRequest& incoming) {
    const Router::RawRoute* raw = router.findRaw(incoming.path);
    if (!raw || !raw->loggedPath) {
        line += incoming.path;
        return;
    }
    line += raw->prefix;
    line += raw->loggedPath(std::string_view(incoming.path).substr(raw->prefix.size()));
}

std::string loggedPath(const Router& router, const IncomingRequest& incoming) {
    std::string path;
    appendLoggedPath(path, router, incoming);
    return path;
}

}  // namespace

Dispatcher::Outcome Dispatcher::refusal(std::int64_t code, std::string message, std::string note) {
    return {envelope(ApiReply::failure(code, message)), code, message, std::move(note)};
}

Dispatcher::Dispatcher(const ServiceDefinition& definition, StorePool& stores,
                       RequestSignature signature, std::function<std::int64_t()> now,
                       std::string baseUrl)
    : definition_(definition),
      stores_(stores),
      signature_(std::move(signature)),
      now_(std::move(now)),
      baseUrl_(std::move(baseUrl)) {}

// A refused body is refused on the HTTP level too; every other answer is an envelope in a 200.
OutgoingReply Dispatcher::envelope(const ApiReply& reply) {
    return {reply.errCode == kTooLarge ? 413 : 200, kJsonType, reply.json()};
}

OutgoingReply Dispatcher::handle(const IncomingRequest& incoming) {
    Outcome outcome = answer(incoming);
    // Built in one buffer: a line a request, so its temporaries add up.
    std::string line;
    line.reserve(incoming.method.size() + incoming.path.size() + outcome.message.size() +
                 outcome.note.size() + 48);
    line += incoming.method;
    line += ' ';
    appendLoggedPath(line, definition_.routes(), incoming);
    line += " -> ";
    line += std::to_string(outcome.code);
    if (!outcome.message.empty()) {
        line += ' ';
        line += outcome.message;
    }
    if (!outcome.note.empty()) {
        line += " (";
        line += outcome.note;
        line += ')';
    }
    writeLog(line);
    return std::move(outcome.reply);
}

void Dispatcher::logRefusal(std::string_view method, std::string_view path, int status,
                            std::string_view why) const {
    logCut(method, path, std::to_string(status) + " (" + std::string(why) + ")");
}

void Dispatcher::logCut(std::string_view method, std::string_view path,
                        std::string_view why) const {
    const IncomingRequest incoming{.method = std::string(method), .path = std::string(path)};
    writeLog(loggedValue(incoming.method, 20) + " " +
             loggedValue(loggedPath(definition_.routes(), incoming)) + " -> " + std::string(why));
}

namespace {

constexpr const char* kUnreadableFile = "文件读取失败";
constexpr const char* kStoreFull = "服务器存储空间已满";

// A raw route that could not answer: the HTTP status, and an envelope saying what failed.
OutgoingReply rawFailure(int status, std::string_view what) {
    OutgoingReply reply = Dispatcher::envelope(
        ApiReply::failure(status == 503 ? kBusy : kInternalError, std::string(what)));
    reply.status = status;
    return reply;
}

// The bytes the reply needs that the store lacks, as the log shows them ("bytes 0-9, 20-29 of
// 100 missing from the store"); none when the reply can be sent whole.
std::optional<std::string> missingPart(Store& snapshot, const OutgoingReply& reply) {
    std::vector<ByteRange> parts = reply.parts;
    if (parts.empty()) parts.push_back({0, reply.bytes->size()});
    std::string gaps;
    for (const ByteRange& part : parts) {
        for (const ByteRange& gap : reply.bytes->missing(snapshot, part.first, part.length)) {
            gaps += (gaps.empty() ? "" : ", ") + std::to_string(gap.first) + "-" +
                    std::to_string(gap.first + gap.length - 1);
        }
    }
    if (gaps.empty()) return std::nullopt;
    return "bytes " + gaps + " of " + std::to_string(reply.bytes->size()) +
           " missing from the store";
}

}  // namespace

// Bytes, whole or the parts a range asks for, logged with the HTTP status they go with. Every
// byte the reply needs is checked to be there before its status line: a file with a piece
// missing answers 500, not a 200 cut short or a 206 without its bytes.
Dispatcher::Outcome Dispatcher::rawAnswer(const Router::RawRoute& route,
                                          const IncomingRequest& incoming) {
    std::string note;
    OutgoingReply reply;
    try {
        const StorePool::Lease lease = stores_.reader();
        // One snapshot: the row found is the row whose file the reply sends, and the pieces
        // checked are that file's.
        const Store::Transaction snapshot(lease.store(), Store::Transaction::Kind::Read);
        RawReply raw = route.handler({std::string_view(incoming.path).substr(route.prefix.size()),
                                      incoming.query, lease.store(), now_(), stores_});
        reply = {raw.status,
                 std::move(raw.contentType),
                 {},
                 raw.bytes ? std::move(raw.bytes) : ownedBytes(std::move(raw.body))};
        if (reply.status == 200 && !incoming.range.empty()) {
            RangeAnswer range = answerRange(incoming.range, reply.bytes->size());
            switch (range.kind) {
                case RangeAnswer::Kind::Whole:
                    break;
                case RangeAnswer::Kind::Parts:
                    reply.status = 206;
                    reply.parts = std::move(range.parts);
                    break;
                case RangeAnswer::Kind::Unsatisfiable:
                    reply.status = 416;
                    break;
            }
        }
        if (reply.status != 416) {
            if (auto missing = missingPart(lease.store(), reply)) {
                note = std::move(*missing);
                reply = rawFailure(500, kUnreadableFile);
            }
        }
    } catch (const std::exception& error) {
        note = error.what();
        const auto* store = dynamic_cast<const StoreError*>(&error);
        reply = !store              ? rawFailure(500, "服务器内部错误")
                : store->diskFull() ? rawFailure(503, kStoreFull)
                                    : rawFailure(500, kUnreadableFile);
    }
    const int status = reply.status;
    return {std::move(reply), status, "", std::move(note)};
}

Dispatcher::Outcome Dispatcher::answer(const IncomingRequest& incoming) {
    const Router& router = definition_.routes();
    // HEAD asks what GET would answer; the HTTP layer leaves the body out.
    const std::string_view method =
        incoming.method == "HEAD" ? std::string_view("GET") : std::string_view(incoming.method);
    if (method == "GET") {
        if (const auto* raw = router.findRaw(incoming.path)) return rawAnswer(*raw, incoming);
    }
    const Router::Route* route = router.find(method, incoming.path);
    if (!route) {
        if (router.knows(incoming.path)) {
            return refusal(kWrongMethod, "不支持的请求方法: " + incoming.method, "");
        }
        return refusal(kNotFound, "接口不存在: " + incoming.path, "");
    }
    if (incoming.tooLarge) return refusal(kTooLarge, "请求体过大", "body over the limit");
    if (incoming.malformedBody) return refusal(kBadRequest, "请求体格式错误", "unreadable body");

    FormParams params;
    std::vector<UploadedFile> files;
    try {
        params.addUrlEncoded(incoming.query);
        params.addUrlEncoded(incoming.formBody);
        for (const UploadedFile& part : incoming.parts) {
            if (part.fileName.empty()) {
                params.add(part.name, part.bytes);
            } else {
                files.push_back(part);
            }
        }
    } catch (const ApiError& error) {
        return refusal(error.code(), error.what(), "");
    }

    std::string verdict;
    if (std::string refused =
            checkSignature(route->options.signature, params, !incoming.parts.empty(), verdict);
        !refused.empty()) {
        return refusal(kBadSignature, std::move(refused), verdict);
    }
    Outcome outcome = callRoute(*route, params, files, incoming.clientAddress);
    outcome.note = outcome.note.empty() ? verdict : verdict + "; " + outcome.note;
    return outcome;
}

std::string Dispatcher::checkSignature(const SignatureRule& rule, const FormParams& params,
                                       bool multipart, std::string& verdict) const {
    if (rule.kind == SignatureRule::Kind::ByHandler) {
        verdict = "signed by its own rule";
        return {};
    }
    const auto sent = params.find("s");
    if (!sent) {
        // Only multipart uploads may come unsigned; a plain form to the same route may not.
        if (rule.kind == SignatureRule::Kind::IfPresent && multipart) {
            verdict = "unsigned upload";
            return {};
        }
        // The client leaves "s" out only when no value contributes.
        if (!signature_.sign(params.plain())) {
            verdict = "nothing to sign";
            return {};
        }
        verdict = "signature missing";
        return "缺少签名";
    }
    const bool twice = rule.kind == SignatureRule::Kind::SignedTwice;
    const auto expected = twice ? signature_.signTwice(params.plain(), rule.firstKeys)
                                : signature_.sign(params.plain());
    if (!expected || *expected != *sent) {
        verdict = "signature wrong";
        return "签名错误";
    }
    verdict = twice ? "signature ok, signed twice" : "signature ok";
    return {};
}

Dispatcher::Outcome Dispatcher::callRoute(const Router::Route& route, const FormParams& params,
                                          const std::vector<UploadedFile>& files,
                                          const std::string& clientAddress) {
    try {
        const bool reading = route.options.readsOnly;
        const StorePool::Lease lease = reading ? stores_.reader() : stores_.writer();
        Store& store = lease.store();
        // Ends after the transaction, as it begins before it.
        std::optional<Store::DurableCommits> durable;
        if (route.options.durable && !reading) durable.emplace(store);
        Store::Transaction transaction(
            store, reading ? Store::Transaction::Kind::Read : Store::Transaction::Kind::Write);
        const std::int64_t now = now_();
        const std::string sentToken = params.find("token").value_or("");
        const auto userId = SessionTokens::userFor(store, sentToken, now);
        const std::string who = userId ? "user " + std::to_string(*userId) : "";
        const bool tokenNeeded =
            route.options.access == Access::SignedIn ||
            (route.options.access == Access::SignedInOrNobody && !sentToken.empty());
        if (tokenNeeded && !userId) {
            return refusal(kLoginExpired, "登录已过期，请重新登录", "no valid token");
        }
        const auto nonce = params.find("nonce");
        if (route.options.idempotent && nonce.value_or("").empty()) {
            return refusal(kBadRequest, "缺少参数: nonce", who);
        }
        if (nonce && nonce->size() > RequestNonces::kMaxLength) {
            return refusal(kBadRequest, "参数错误: nonce", who);
        }
        const std::string caller = userId ? std::to_string(*userId) : "";
        // A valid session token only: a made-up one is no secret and may be any short text.
        const std::string token = userId ? sentToken : "";
        const auto identity =
            nonce ? RequestNonces::identify(params, files) : RequestNonces::Identity{};
        if (nonce) {
            if (auto kept = RequestNonces::find(store, caller, route.path, *nonce, identity, now)) {
                if (!kept->sameRequest) {
                    return refusal(kBadRequest, "参数错误: nonce",
                                   who.empty() ? "nonce of another request"
                                               : who + ", nonce of another request");
                }
                // The kept reply names the caller's token by a mark; the replay carries its own.
                return {{200, kJsonType, replaced(std::move(kept->reply.body), kTokenMark, token)},
                        kept->reply.errCode,
                        "",
                        who.empty() ? "replayed" : who + ", replayed"};
            }
            if (RequestNonces::replayOnly(params)) {
                return refusal(kNotFound, "nonce不存在",
                               who.empty() ? "nonce unknown" : who + ", nonce unknown");
            }
        }
        const ApiRequest request(params, files, {store, now, baseUrl_, userId, clientAddress});
        ApiReply reply;
        try {
            reply = route.handler(request);
        } catch (const ApiError& error) {
            reply = ApiReply::failure(error.code(), error.what());
        }
        OutgoingReply outgoing = envelope(reply);
        if (reply.succeeded() || reply.keepsChanges) {
            if (nonce && !reading && !reply.holdsSecrets) {
                RequestNonces::keep(
                    store, caller, route.path, *nonce, identity.digest,
                    {reply.errCode, replaced(outgoing.body, token, kTokenMark)}, now,
                    route.options.idempotent ? RequestNonces::Keeping::AsAPayment
                                             : RequestNonces::Keeping::NewestPerCaller);
            }
            transaction.commit();
        }
        return {std::move(outgoing), reply.errCode, reply.succeeded() ? "" : reply.errMsg, who};
    } catch (const StoreError& error) {
        // The transaction rolled back; the store holds what it held before the request.
        if (error.diskFull()) return refusal(kBusy, kStoreFull, error.what());
        return refusal(kInternalError, "服务器内部错误", error.what());
    } catch (const std::exception& error) {
        return refusal(kInternalError, "服务器内部错误", error.what());
    }
}

}  // namespace demoservice
