#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/IMAccounts.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/StoredFiles.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

// New names: 32 random hex digits from the kernel. Attachments kept before had 16.
constexpr std::size_t kNameBytes = 16;
constexpr std::size_t kOldNameLength = 16;
// What one user may leave with the file host in a day (UTC+8), besides the bytes of
// StorageLimits. One file is at most a picture upload's body.
constexpr std::int64_t kDailyFiles = 200;

bool isFileName(std::string_view name) {
    return (name.size() == 2 * kNameBytes || name.size() == kOldNameLength) &&
           name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

RawReply noSuchFile() {
    return RawReply{404, "text/plain; charset=utf-8", "no such file\n"};
}

// The user uploading: a signed-in user's token, or an IM account and its password as the
// service issued them (the IM client's way: it knows its IM login, not the app's session).
std::optional<std::int64_t> uploader(const ApiRequest& request) {
    if (request.userId()) return request.userId();
    return IMAccounts::userOfLogin(request.store(), request.text("account"),
                                   request.text("password"));
}

ApiReply storeFile(const ApiRequest& request, const StorageLimits& limits) {
    const auto owner = uploader(request);
    if (!owner) throw ApiError(kLoginExpired, "登录已过期，请重新登录");
    const UploadedFile* file = request.file("file");
    if (!file) return ApiReply::failure(kBadRequest, "缺少文件");
    Store& store = request.store();
    const auto today = store.queryOne(
        "SELECT COUNT(*) AS n, COALESCE(SUM(f.size), 0) AS bytes FROM im_attachments AS a"
        " LEFT JOIN stored_files AS f ON f.id = a.file WHERE a.owner = ? AND a.created >= ?",
        {*owner, serviceDayStart(request.now())});
    const auto size = static_cast<std::int64_t>(file->bytes.size());
    if (today->get("n").asInt() >= kDailyFiles ||
        today->get("bytes").asInt() + size > limits.imAttachmentBytesPerDay) {
        return ApiReply::failure(kBadRequest, "今天发送的文件太多了，明天再来吧");
    }
    const std::string name = randomHex(kNameBytes);
    store.run("INSERT INTO im_attachments (name, owner, file, created) VALUES (?, ?, ?, ?)",
              {name, *owner, StoredFiles::keep(store, file->bytes), request.now()});
    return ApiReply::success(
        sys::Value::dictionary({{"url", request.baseUrl() + "/im/files/" + name}}));
}

}  // namespace

void addIMEndpoints(ServiceDefinition& service) {
    // Attachments kept before uploads had an owner; still served.
    static constexpr std::pair<const char*, const char*> kTables[] = {
        {"im_files",
         "CREATE TABLE IF NOT EXISTS im_files (name TEXT PRIMARY KEY, file INTEGER NOT NULL,"
         " created INTEGER NOT NULL)"},
        {"im_attachments",
         "CREATE TABLE IF NOT EXISTS im_attachments (name TEXT PRIMARY KEY,"
         " owner INTEGER NOT NULL, file INTEGER NOT NULL, created INTEGER NOT NULL)"},
    };
    for (const auto& moved : kTables) {
        service.table(moved.second);
        service.migration([moved](Store& store) {
            StoredFiles::startMovingBlobsIn(store, moved.first, moved.second);
        });
    }
    service.table(
        "CREATE INDEX IF NOT EXISTS im_attachments_by_owner ON im_attachments (owner, created)");
    // The IM client's attachments: a multipart part "file", kept under a name of the service's.
    service.routes().post("/im/files",
                          [limits = service.storageLimits()](const ApiRequest& request) {
                              return storeFile(request, *limits);
                          },
                          {.access = Access::Public,
                           .signature = SignatureRule::ifPresent(),
                           .maxBodyBytes = kPictureBodyBytes});
    // Read as the client takes it: a slow reader of a large file holds a piece, not a copy.
    service.routes().raw("/im/files/", [](const RawRequest& request) {
        if (!isFileName(request.rest)) return noSuchFile();
        for (const std::string_view table : {"im_attachments", "im_files"}) {
            if (auto bytes = storedBytes(request.stores, request.store,
                                         {table, "name", std::string(request.rest)})) {
                return RawReply{200, "application/octet-stream", {}, std::move(bytes)};
            }
        }
        return noSuchFile();
    });
}

}  // namespace demoservice
