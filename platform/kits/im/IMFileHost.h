#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/kits/im/IMTransport.h"

namespace sys {

class HttpClient;

// The attachments of IM messages on an HTTP file host (the service by default). An upload is a
// multipart POST of the bytes (part "file") to <host>/im/files, with the uploader's IM account
// and password (parts "account" and "password": the host takes files only from its users),
// answered in the service's
// envelope {"errCode": 200, "data": {"url": "<host>/im/files/<name>"}}; a download is a GET of
// such an address. Addresses come from peers, so only those of the
// configured host are ever fetched. Completions arrive on the main run loop.
class IMFileHost {
public:
    static constexpr const char* kFilesPath = "/im/files";

    // `baseUrl`: "http://host:port" (a trailing "/" is ignored); empty: no file host.
    explicit IMFileHost(std::string baseUrl);
    ~IMFileHost();
    IMFileHost(const IMFileHost&) = delete;
    IMFileHost& operator=(const IMFileHost&) = delete;

    const std::string& baseUrl() const { return baseUrl_; }
    // An address of a file on this host: <host>/im/files/<one plain name>.
    bool isHostedUrl(std::string_view url) const;

    struct Uploader {
        std::string account;
        std::string password;
    };

    void upload(Data bytes, const Uploader& uploader, IMTransport::UploadCompletion done);
    void download(const std::string& url, IMTransport::DownloadCompletion done);

private:
    std::string baseUrl_;
    std::unique_ptr<HttpClient> http_;
};

}  // namespace sys
