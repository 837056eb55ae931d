#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

constexpr std::size_t kNameLength = 16;

// A new file name: 16 random lower-case hex digits.
std::string freshName() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    char name[kNameLength + 1];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(random()));
    return name;
}

bool isFileName(std::string_view name) {
    return name.size() == kNameLength &&
           name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

RawReply noSuchFile() {
    return RawReply{404, "text/plain; charset=utf-8", "no such file\n"};
}

}  // namespace

void addIMEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS im_files (name TEXT PRIMARY KEY, bytes BLOB NOT NULL,"
        " created INTEGER NOT NULL)");
    // The IM client's attachments: a multipart part "file", kept under a name of the service's.
    service.routes().post(
        "/im/files",
        [](const ApiRequest& request) {
            const UploadedFile* file = request.file("file");
            if (!file) return ApiReply::failure(kBadRequest, "缺少文件");
            const std::string name = freshName();
            request.store().run(
                "INSERT INTO im_files (name, bytes, created) VALUES (?, ?, ?)",
                {name, sys::Value(sys::Data(file->bytes.begin(), file->bytes.end())),
                 request.now()});
            return ApiReply::success(
                sys::Value::dictionary({{"url", request.baseUrl() + "/im/files/" + name}}));
        },
        {.access = Access::Public,
         .signature = SignatureRule::ifPresent(),
         .maxBodyBytes = kPictureBodyBytes});
    service.routes().raw("/im/files/", [](std::string_view name, Store& store) {
        if (!isFileName(name)) return noSuchFile();
        const auto row =
            store.queryOne("SELECT bytes FROM im_files WHERE name = ?", {std::string(name)});
        if (!row) return noSuchFile();
        const sys::Data& bytes = row->get("bytes").asData();
        return RawReply{200, "application/octet-stream", std::string(bytes.begin(), bytes.end())};
    });
}

}  // namespace demoservice
