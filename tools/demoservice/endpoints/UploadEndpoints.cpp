#include <charconv>
#include <string_view>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/Uploads.h"

namespace demoservice {
namespace {

// The type of bytes the service is willing to show again; "" for anything else.
std::string contentTypeOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    if (bytes.starts_with("#!AMR\n")) return "audio/AMR";
    return "";
}

RawReply notFound() {
    return {404, "text/plain; charset=utf-8", "no such upload\n"};
}

}  // namespace

std::string Uploads::store(Store& store, const UploadedFile& file) {
    const std::string type = contentTypeOf(file.bytes);
    if (type.empty()) throw ApiError(kBadRequest, "不支持的文件格式");
    store.run("INSERT INTO uploads (content_type, bytes) VALUES (?, ?)",
              {type, sys::Value(sys::Data(file.bytes.begin(), file.bytes.end()))});
    return "upload/" + std::to_string(store.lastInsertId());
}

void addUploadEndpoints(ServiceDefinition& service) {
    service.table(
        "CREATE TABLE IF NOT EXISTS uploads ("
        " id INTEGER PRIMARY KEY,"
        " content_type TEXT NOT NULL,"
        " bytes BLOB NOT NULL)");
    service.routes().raw("/upload/", [](std::string_view rest, Store& store) {
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
        // The client asks for a size with a suffix ("-w290"); every size is the stored file.
        const bool sized = end != rest.data() + rest.size() && *end == '-';
        if (error != std::errc() || (end != rest.data() + rest.size() && !sized)) return notFound();
        const auto row =
            store.queryOne("SELECT content_type, bytes FROM uploads WHERE id = ?", {id});
        if (!row) return notFound();
        const sys::Data& bytes = row->get("bytes").asData();
        return RawReply{200, row->get("content_type").asString(),
                        std::string(bytes.begin(), bytes.end())};
    });
}

}  // namespace demoservice
