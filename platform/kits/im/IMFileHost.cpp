/*
 * Sends attachment bytes to one configured HTTP host and fetches them back by the address that
 * host gave. Every address is held against the prefix made of the base address and kFilesPath,
 * both when an upload is answered and before a download starts. Without a base address there is no
 * client, and both operations end in an error posted to the main run loop.
 */
#include "platform/kits/im/IMFileHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMErrorCode.h"
#include "platform/net/HttpClient.h"

namespace sys {
namespace {

// The service's reply envelope says success so.
constexpr std::int64_t kServiceSuccess = 200;

Error attachmentError(std::string text) {
    return imError(IMErrorCode::AttachmentFailed, std::move(text));
}

}  // namespace

IMFileHost::IMFileHost(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    if (!baseUrl_.empty()) http_ = std::make_unique<HttpClient>(baseUrl_);
}

// Defined here because the header only declares HttpClient, and unique_ptr needs the full type to
// delete it.
IMFileHost::~IMFileHost() = default;

bool IMFileHost::isHostedUrl(std::string_view url) const {
    const std::string prefix = baseUrl_ + kFilesPath + "/";
    // With an empty base the prefix would be "/im/files/" and match a bare path, so that case is
    // refused separately.
    if (baseUrl_.empty() || !url.starts_with(prefix)) return false;
    const std::string_view name = url.substr(prefix.size());
    // Refusing "%" keeps out encoded forms such as "%2e%2e", which would pass the plain ".."
    // check.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/?#%\\") == std::string_view::npos;
}

void IMFileHost::upload(Data bytes, const Uploader& uploader, IMTransport::UploadCompletion done) {
    if (!http_) {
        // Posted rather than called, so the caller's completion does not run inside upload().
        RunLoop::main().post(unbound([done = std::move(done)] {
            if (done) done({}, attachmentError("No file host is configured for attachments"));
        }));
        return;
    }
    // The prefix is built now and held by value, so the handler needs nothing from this object.
    auto success = [done, prefix = baseUrl_ + kFilesPath + "/"](
                       const std::shared_ptr<HttpOperation>&, const Value& reply) {
        const std::string& url = reply["data"]["url"].asString();
        // An HTTP success is not enough: the envelope must also say 200 and the address must lie
        // under this host's files.
        if (reply["errCode"].asInt() != kServiceSuccess || !url.starts_with(prefix)) {
            if (done) done({}, attachmentError("The file host answered no address"));
            return;
        }
        if (done) done(url, std::nullopt);
    };
    auto failure = [done](const std::shared_ptr<HttpOperation>&, const Error& error) {
        if (done)
            done({}, attachmentError("The attachment could not be uploaded: " + error.domain));
    };
    http_->postMultipart(
        kFilesPath,
        Value::dictionary({{"account", uploader.account}, {"password", uploader.password}}),
        [&](MultipartFormData& form) {
            // `bytes` is borrowed by reference and moved out, so this builder must run once,
            // before upload() returns.
            form.appendPart("file", "attachment", "application/octet-stream", std::move(bytes));
        },
        std::move(success), std::move(failure));
}

void IMFileHost::download(const std::string& url, IMTransport::DownloadCompletion done) {
    if (!http_ || !isHostedUrl(url)) {
        RunLoop::main().post(unbound([done = std::move(done)] {
            if (done) done(std::nullopt, attachmentError("The attachment is not on the file host"));
        }));
        return;
    }
    http_->getData(
        url, Value(),
        [done](const std::shared_ptr<HttpOperation>&, const Value& reply) {
            if (done) done(reply.asData(), std::nullopt);
        },
        [done](const std::shared_ptr<HttpOperation>&, const Error& error) {
            if (done) {
                done(std::nullopt,
                     attachmentError("The attachment could not be downloaded: " + error.domain));
            }
        });
}

}  // namespace sys
