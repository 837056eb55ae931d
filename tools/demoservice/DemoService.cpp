#include "tools/demoservice/DemoService.h"

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include "platform/foundation/Paths.h"
#include "tools/demoservice/DataFolderLock.h"
#include "tools/demoservice/Dispatcher.h"
#include "tools/demoservice/HttpServer.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/RequestCaller.h"
#include "tools/demoservice/RequestNonces.h"
#include "tools/demoservice/SeedLoader.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/StoredFiles.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

constexpr const char* kStoreFileName = "demo.sqlite";
// The store and the files SQLite keeps beside it.
constexpr const char* kStoreSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr auto kPrivateFolder = std::filesystem::perms::owner_all;
constexpr auto kPrivateFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// The store holds every user's IM password and sessions: its folder and files are the
// service's user's alone, whatever the umask, also for a store made before. SQLite gives the
// WAL and SHM files the permissions of the store itself, so the store is made private before
// SQLite first opens it.
void keepPrivate(const std::filesystem::path& folder, const std::filesystem::path& store) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, kPrivateFolder, std::filesystem::perm_options::replace);
    if (const int fd = ::open(store.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
    }
    for (const char* suffix : kStoreSuffixes) {
        std::error_code missing;
        std::filesystem::permissions(store.string() + suffix, kPrivateFile,
                                     std::filesystem::perm_options::replace, missing);
    }
}

std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool hasFormType(const httplib::Request& req) {
    const std::string type = req.get_header_value("Content-Type");
    return type.empty() || type.starts_with("application/x-www-form-urlencoded");
}

IncomingRequest incomingOf(const httplib::Request& req) {
    IncomingRequest incoming;
    incoming.method = req.method;
    incoming.path = req.path;
    incoming.clientAddress = req.remote_addr;
    if (const auto mark = req.target.find('?'); mark != std::string::npos) {
        incoming.query = req.target.substr(mark + 1);
    }
    return incoming;
}

// Reads the body into `incoming`; false when it could not be read whole or passed `maxBytes`
// (then `incoming.tooLarge`), whatever its framing: what was read is dropped.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader,
              std::size_t maxBytes, IncomingRequest& incoming) {
    std::size_t total = 0;
    const auto fits = [&](std::size_t length) {
        total += length;
        incoming.tooLarge = total > maxBytes;
        return !incoming.tooLarge;
    };
    if (req.is_multipart_form_data()) {
        const bool read = reader(
            [&](const httplib::MultipartFormData& header) {
                incoming.parts.push_back({header.name, header.filename, header.content_type, {}});
                return true;
            },
            [&](const char* data, std::size_t length) {
                if (incoming.parts.empty() || !fits(length)) return false;
                incoming.parts.back().bytes.append(data, length);
                return true;
            });
        if (!read) incoming.parts.clear();
        return read;
    }
    std::string body;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (!fits(length)) return false;
        body.append(data, length);
        return true;
    });
    if (!read) return false;
    if (body.empty()) return true;
    // The client sends forms and multipart bodies only.
    if (!hasFormType(req)) return false;
    incoming.formBody = std::move(body);
    return true;
}

// The HTTP layer's own refusals (an oversized body, an unknown method) as envelopes too.
std::string transportMessage(int status) {
    switch (status) {
        case 413:
            return "请求体过大";
        case 431:
            return "请求头过大";
        case 503:
            return "服务繁忙，请稍后再试";
        case 404:
        case 405:
            return "不支持的请求";
        default:
            return "请求格式错误";
    }
}

void send(const OutgoingReply& reply, httplib::Response& res) {
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

// What a reply of bytes sends: texts (a multipart part's head) and parts of the bytes.
struct Segment {
    std::string text;
    ByteRange part;
    std::size_t size() const { return text.empty() ? part.length : text.size(); }
};

// Sends the segments as the client takes them, a piece at a time, each read straight into the
// buffer the connection lends it; one part of bytes lying in a file of their own goes from the
// file to the socket.
void sendSegments(const std::shared_ptr<const ReplyBytes>& bytes, std::vector<Segment> segments,
                  const std::string& contentType, httplib::Response& res,
                  std::optional<std::uint64_t> unchangingKey = std::nullopt) {
    std::size_t length = 0;
    for (const Segment& segment : segments) length += segment.size();
    std::optional<HttpServer::BodyFile> file;
    if (segments.size() == 1 && segments.front().text.empty()) {
        if (auto opened = bytes->file()) {
            file = HttpServer::BodyFile{std::move(opened), segments.front().part.first};
        }
    }
    HttpServer::streamBody(
        res, length, contentType,
        [bytes, segments = std::move(segments)](std::size_t offset, std::span<char> into) {
            std::size_t start = 0;
            for (const Segment& segment : segments) {
                if (into.empty()) return true;
                const std::size_t end = start + segment.size();
                if (offset < end) {
                    const std::size_t within = offset - start;
                    const std::size_t count = std::min(into.size(), segment.size() - within);
                    if (!segment.text.empty()) {
                        std::copy_n(segment.text.data() + within, count, into.data());
                    } else if (!bytes->read(segment.part.first + within, into.first(count))) {
                        return false;  // gone since the reply began
                    }
                    offset += count;
                    into = into.subspan(count);
                }
                start = end;
            }
            return into.empty();
        },
        unchangingKey, std::move(file));
}

std::string contentRange(const ByteRange& part, std::size_t size) {
    return "bytes " + std::to_string(part.first) + "-" +
           std::to_string(part.first + part.length - 1) + "/" + std::to_string(size);
}

// Bytes, whole, in the parts a range asked for (one as it is, several as multipart/byteranges),
// or refused for a range past their end.
void sendBytes(const OutgoingReply& reply, httplib::Response& res) {
    const std::size_t size = reply.bytes->size();
    res.status = reply.status;
    if (reply.status == 416) {
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;  // the body is the error's envelope
    }
    if (reply.parts.size() == 1) {
        res.set_header("Content-Range", contentRange(reply.parts.front(), size));
        return sendSegments(reply.bytes, {{{}, reply.parts.front()}}, reply.contentType, res);
    }
    if (reply.parts.empty()) {
        // The whole of bytes that never change: every reply sending them at once shares
        // the pieces read.
        return sendSegments(reply.bytes, {{{}, {0, size}}}, reply.contentType, res,
                            reply.bytes->unchangingKey());
    }
    const std::string boundary = randomHex(12);
    std::vector<Segment> segments;
    for (const ByteRange& part : reply.parts) {
        segments.push_back({(segments.empty() ? "--" : "\r\n--") + boundary +
                                "\r\nContent-Type: " + reply.contentType +
                                "\r\nContent-Range: " + contentRange(part, size) + "\r\n\r\n",
                            {}});
        segments.push_back({{}, part});
    }
    segments.push_back({"\r\n--" + boundary + "--\r\n", {}});
    sendSegments(reply.bytes, std::move(segments), "multipart/byteranges; boundary=" + boundary,
                 res);
}

}  // namespace

struct DemoService::Impl {
    Options options;
    // Taken before anything in the folder is touched, let go after everything else.
    std::optional<DataFolderLock> folderLock;
    ServiceDefinition definition = demoEndpoints();
    std::optional<StorePool> stores;
    std::optional<Dispatcher> dispatcher;
    std::optional<HttpServer> server;
    int port = 0;
    std::vector<IMAccount> seededIMAccounts;
    IMAccount systemIMAccount;

    // The stored files of an older store still to move at start, moved a step at a time by
    // `mover` while the service answers.
    StoredFiles::Left toMove;
    std::jthread mover;

    void openStore();
    void listen();
    void moveStoredFiles(const std::stop_token& stop);
    // The body limit of the route, capped by the service's; a form's for an unknown route.
    std::size_t bodyLimit(std::string_view method, std::string_view path) const {
        const Router::Route* route = definition.routes().find(method, Router::normalisedPath(path));
        return std::min(route ? route->options.maxBodyBytes : kFormBodyBytes, options.maxBodyBytes);
    }
    // The signed-in user a request with a body names, who pays for its bytes while they come.
    std::optional<BodyBudget::Payer> payerOf(std::string_view head, std::string_view body,
                                             bool whole) {
        const RequestCaller caller = RequestCaller::namedIn(head, body, whole);
        if (caller.namesNobody()) return std::nullopt;
        const StorePool::Lease lease = stores->reader();
        std::optional<std::int64_t> uid =
            caller.token.empty()
                ? std::nullopt
                : SessionTokens::userFor(lease.store(), caller.token, options.now());
        if (!uid) uid = IMAccounts::userOfLogin(lease.store(), caller.imAccount, caller.imPassword);
        if (!uid || *uid <= 0) return std::nullopt;
        return static_cast<BodyBudget::Payer>(*uid);
    }
    void serve(const IncomingRequest& incoming, httplib::Response& res) {
        const OutgoingReply reply = dispatcher->handle(incoming);
        reply.bytes ? sendBytes(reply, res) : send(reply, res);
        if (options.logFile) options.logFile->rotateIfFull();
    }
};

void DemoService::Impl::openStore() {
    const auto file = options.dataFolder / kStoreFileName;
    folderLock.emplace(options.dataFolder);
    if (options.reset) {
        for (const char* suffix : kStoreSuffixes) std::filesystem::remove(file.string() + suffix);
        std::filesystem::remove_all(StoredFiles::folderOf(file));
    }
    keepPrivate(options.dataFolder, file);
    stores.emplace(file);
    stores->setFileFoundForTesting(options.storedFileFoundForTesting);
    const StorePool::Lease lease = stores->writer();
    Store& store = lease.store();
    // The writer keeps every upload; none takes the room of sign-ins and payments.
    store.keepFree(options.storage.reserveBytes);
    store.execute(SessionTokens::kSchema);
    RequestNonces::prepare(store);
    StoredFiles::prepare(store);
    for (const std::string& statement : definition.tables()) store.execute(statement);
    for (const auto& step : definition.migrations()) step(store);
    for (const std::string& statement : definition.tables()) store.execute(statement);
    toMove = StoredFiles::leftToMove(store);
    // Old rows of files dropped before they were moved, left by an earlier start.
    if (toMove.files == 0) StoredFiles::moveSomePieces(store);
    SeedLoader::loadMissing(store, definition.seeds(), options.seedFolder, options.now());
    *definition.payNotifyKey() = options.payNotifyKey;
    *definition.storageLimits() = options.storage;
    IMAccounts& imAccounts = *definition.imAccounts();
    if (options.imServer) imAccounts.useServer(*options.imServer);
    imAccounts.provisionAll(store);
    seededIMAccounts = IMAccounts::seeded(store, options.seedFolder);
    systemIMAccount = IMAccounts::system(store);
}

void DemoService::Impl::moveStoredFiles(const std::stop_token& stop) {
    writeLog("moving " + std::to_string(toMove.files) + " stored files (" +
             std::to_string(toMove.bytes / 1024) +
             " KB) of a store made before into pieces; they are served meanwhile");
    const auto began = std::chrono::steady_clock::now();
    try {
        while (!stop.stop_requested()) {
            // A step at a time, each on the writer for a moment: requests write in between.
            const StorePool::Lease lease = stores->writer();
            const std::int64_t reserve = options.storage.reserveBytes;
            if (!StoredFiles::roomToMove(lease.store(), reserve)) {
                writeLog("moving stored files stopped, the rest moves at the next start: " +
                         std::to_string(lease.store().room() / 1024) + " KB free, " +
                         std::to_string(reserve / 1024) + " KB kept for requests");
                return;
            }
            if (StoredFiles::moveSomePieces(lease.store())) continue;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            writeLog("moved " + std::to_string(toMove.files) + " stored files in " +
                     std::to_string(took.count()) + " ms");
            return;
        }
    } catch (const StoreError& error) {
        // The failed step gave back what it took.
        writeLog(std::string("moving stored files stopped, the rest moves at the next start: ") +
                 error.what());
    }
}

void DemoService::Impl::listen() {
    ConnectionLimits limits = options.connections;
    limits.maxBodyBytes = options.maxBodyBytes;
    server.emplace(limits, [](int status) {
        return Dispatcher::envelope(ApiReply::failure(status, transportMessage(status))).body;
    });
    server->setBodyLimit(
        [this](std::string_view method, std::string_view path) { return bodyLimit(method, path); });
    server->setBodyPayer([this](std::string_view head, std::string_view body, bool whole) {
        return payerOf(head, body, whole);
    });
    // HEAD comes here too and answers what GET would, without the body. Ranges are answered
    // here, never by the parser (the connection layer hands their header on under a name of
    // its own): the parser would build a reply of every part asked for in memory.
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        IncomingRequest incoming = incomingOf(req);
        incoming.range = req.get_header_value(std::string(HttpServer::kRangeField));
        serve(incoming, res);
        res.set_header("Accept-Ranges", "bytes");
    });
    server->Post(".*",
                 httplib::Server::HandlerWithContentReader(
                     [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
                         IncomingRequest incoming = incomingOf(req);
                         if (!readBody(req, reader, bodyLimit(req.method, req.path), incoming)) {
                             // httplib marks a body over the limit with 413 too.
                             incoming.tooLarge = incoming.tooLarge || res.status == 413;
                             incoming.malformedBody = !incoming.tooLarge;
                         }
                         serve(incoming, res);
                     }));
    // The client speaks GET and POST only: any other method, known to the parser or not, is
    // refused by the connection layer, telling what the path takes.
    server->setAllowedMethods([this](std::string_view path) {
        return definition.routes().methodsServing(Router::normalisedPath(path));
    });
    server->setRefusalLog(
        [this](std::string_view method, std::string_view path, int status, std::string_view why) {
            if (dispatcher)
                dispatcher->logRefusal(method, Router::normalisedPath(path), status, why);
        });
    server->setCutLog([this](std::string_view method, std::string_view path, std::string_view why) {
        if (dispatcher) dispatcher->logCut(method, Router::normalisedPath(path), why);
    });
    server->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const int status = res.status;
            const OutgoingReply reply =
                Dispatcher::envelope(ApiReply::failure(status, transportMessage(status)));
            res.set_content(reply.body, reply.contentType.c_str());
            return httplib::Server::HandlerResponse::Handled;
        }));
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            send(Dispatcher::envelope(ApiReply::failure(kInternalError, "服务器内部错误")), res);
        });

    const std::string host = "127.0.0.1";
    // The dispatcher needs the base URL, so the port is taken before serving starts: a request
    // arriving in between waits in the listen queue.
    port = server->bindTo(host, options.port);
    dispatcher.emplace(definition, *stores, RequestSignature(options.signingSalt), options.now,
                       "http://" + host + ":" + std::to_string(port));
    server->start();
    if (toMove.files > 0) {
        mover = std::jthread([this](const std::stop_token& stop) { moveStoredFiles(stop); });
    }
}

DemoService::DemoService(Options options) : impl_(std::make_unique<Impl>()) {
    if (!options.now) options.now = systemNow;
    impl_->options = std::move(options);
    try {
        impl_->openStore();
    } catch (const StoreError& error) {
        throw std::runtime_error(error.what());
    }
    impl_->listen();
}

DemoService::~DemoService() {
    if (impl_->mover.joinable()) {
        impl_->mover.request_stop();
        impl_->mover.join();
    }
    if (impl_->server) impl_->server->close();
}

int DemoService::port() const {
    return impl_->port;
}

std::string DemoService::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

const std::vector<IMAccount>& DemoService::seededIMAccounts() const {
    return impl_->seededIMAccounts;
}

const IMAccount& DemoService::systemIMAccount() const {
    return impl_->systemIMAccount;
}

std::shared_ptr<GoddessMemory> DemoService::goddessMemory() {
    return std::make_shared<GoddessMemory>(*impl_->stores);
}

std::filesystem::path DemoService::defaultDataFolder() {
    return sys::Paths::root() / "demoservice";
}

std::filesystem::path DemoService::defaultSeedFolder() {
    return DRAPOLIX_DEMO_SEED_FOLDER;
}

}  // namespace demoservice
