/*
 * Keeps uploaded pictures and voice clips and serves them back by name. Uploads::store checks the
 * opening bytes, hands the content to StoredFiles and writes a row in uploaded_files that ties a
 * random name to owner, privacy, type and file. The path it returns is what urlFor turns into an
 * address and what remove deletes by. Requests under /upload/ go to servedUpload, which looks the
 * name up in the same table and checks the viewer of a private row before reading any bytes.
 */
#include <string_view>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/StoredFiles.h"
#include "tools/demoservice/endpoints/Endpoints.h"
#include "tools/demoservice/endpoints/Relations.h"
#include "tools/demoservice/endpoints/Uploads.h"

namespace demoservice {
namespace {

constexpr std::string_view kPathPrefix = "upload/";
constexpr std::size_t kNameLength = 32;

// The type of bytes the service is willing to show again; "" for anything else.
std::string contentTypeOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    // The newline right after AMR matters: a file opening with "#!AMR-WB\n" has '-' there and is
    // refused.
    if (bytes.starts_with("#!AMR\n")) return "audio/AMR";
    return "";
}

bool isName(std::string_view name) {
    return name.size() == kNameLength &&
           name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

RawReply notFound() {
    return {404, "text/plain; charset=utf-8", "no such upload\n"};
}

// "<name>", "<name>-w290", "<token>/<name>" or "<token>/<name>-w290": the client asks for a
// size with a suffix, and every size is the stored file.
RawReply servedUpload(const RawRequest& request) {
    std::string_view rest = request.rest;
    std::string_view token;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        token = rest.substr(0, slash);
        rest.remove_prefix(slash + 1);
    }
    // A name is lowercase hex and holds no '-', so whatever follows the first one is dropped;
    // without one, npos keeps the whole rest.
    const std::string_view name = rest.substr(0, rest.find('-'));
    if (!isName(name)) return notFound();
    const auto row = request.store.queryOne(
        "SELECT owner, private, content_type FROM uploaded_files WHERE name = ?",
        {std::string(name)});
    if (!row) return notFound();
    // A public row is served with or without a token. For a private one, a bad token and a viewer
    // without the right get the same 404 as an unknown name, so the reply does not tell that the
    // upload exists.
    if (row->get("private").asInt() != 0) {
        const auto viewer = SessionTokens::userFor(request.store, token, request.now);
        if (!viewer ||
            !mayReadWardrobe(request.store, *viewer, row->get("owner").asInt(), request.now)) {
            return notFound();
        }
    }
    // Read as the client takes it: a slow reader of a large photo holds a piece, not a copy.
    auto bytes =
        storedBytes(request.stores, request.store, {"uploaded_files", "name", std::string(name)});
    if (!bytes) return notFound();
    return RawReply{200, row->get("content_type").asString(), {}, std::move(bytes)};
}

}  // namespace

std::string Uploads::store(Store& store, const UploadedFile& file, std::int64_t owner,
                           Visibility visibility) {
    const std::string type = contentTypeOf(file.bytes);
    if (type.empty()) throw ApiError(kBadRequest, "不支持的文件格式");
    // Must yield exactly kNameLength lowercase hex digits, 32 from an argument of 16, or isName
    // would turn away requests for the file.
    const std::string name = randomHex(kNameLength / 2);
    store.run(
        "INSERT INTO uploaded_files (name, owner, private, content_type, file)"
        " VALUES (?, ?, ?, ?, ?)",
        {name, owner, visibility == Visibility::Private ? 1 : 0, type,
         StoredFiles::keep(store, file.bytes)});
    return std::string(kPathPrefix) + name;
}

void Uploads::remove(Store& store, std::string_view path, std::int64_t owner) {
    if (!path.starts_with(kPathPrefix)) return;
    // One statement checks the owner, deletes the row and returns its file id, so the bytes are
    // dropped only when a row really went. A repeated call matches nothing.
    const auto removed =
        store.queryOne("DELETE FROM uploaded_files WHERE name = ? AND owner = ? RETURNING file",
                       {std::string(path.substr(kPathPrefix.size())), owner});
    if (removed) StoredFiles::drop(store, removed->get("file").asInt());
}

std::string Uploads::urlFor(const ApiRequest& request, std::string_view path) {
    if (!path.starts_with(kPathPrefix)) return request.absoluteUrl(path);
    const std::string name(path.substr(kPathPrefix.size()));
    const auto row =
        request.store().queryOne("SELECT private FROM uploaded_files WHERE name = ?", {name});
    // An unknown name gets the plain address too. The token is added without asking whether the
    // caller may see the upload; servedUpload decides that when the address is opened.
    if (!row || row->get("private").asInt() == 0) return request.absoluteUrl(path);
    return request.absoluteUrl(std::string(kPathPrefix) + request.text("token") + "/" + name);
}

void addUploadEndpoints(ServiceDefinition& service) {
    static constexpr const char* kTable =
        "CREATE TABLE IF NOT EXISTS uploaded_files ("
        " name TEXT PRIMARY KEY,"
        " owner INTEGER NOT NULL,"
        " private INTEGER NOT NULL DEFAULT 0,"
        " content_type TEXT NOT NULL,"
        " file INTEGER NOT NULL)";
    service.table(kTable);
    service.migration(
        [](Store& store) { StoredFiles::startMovingBlobsIn(store, "uploaded_files", kTable); });
    // A private upload's path carries the viewer's session token, which is never logged.
    service.routes().raw(
        "/upload/", [](const RawRequest& request) { return servedUpload(request); },
        [](std::string_view rest) {
            // The slash is kept: "abc/0f-w290" is logged as "(token)/0f-w290".
            const auto slash = rest.find('/');
            return slash == std::string_view::npos ? std::string(rest)
                                                   : "(token)" + std::string(rest.substr(slash));
        });
}

}  // namespace demoservice
