#include "tools/demoservice/DemoService.h"

#include <httplib.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/foundation/Paths.h"
#include "tools/demoservice/Dispatcher.h"
#include "tools/demoservice/SeedLoader.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/endpoints/Endpoints.h"

namespace demoservice {
namespace {

constexpr const char* kStoreFileName = "demo.sqlite";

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
    if (const auto mark = req.target.find('?'); mark != std::string::npos) {
        incoming.query = req.target.substr(mark + 1);
    }
    return incoming;
}

// Reads the body into `incoming`; false when it could not be read whole.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader,
              IncomingRequest& incoming) {
    if (req.is_multipart_form_data()) {
        return reader(
            [&](const httplib::MultipartFormData& header) {
                incoming.parts.push_back({header.name, header.filename, header.content_type, {}});
                return true;
            },
            [&](const char* data, std::size_t length) {
                if (incoming.parts.empty()) return false;
                incoming.parts.back().bytes.append(data, length);
                return true;
            });
    }
    std::string body;
    const bool read = reader([&](const char* data, std::size_t length) {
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

}  // namespace

struct DemoService::Impl {
    Options options;
    ServiceDefinition definition = demoEndpoints();
    std::optional<Store> store;
    std::optional<Dispatcher> dispatcher;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::vector<IMAccount> seededIMAccounts;
    IMAccount systemIMAccount;

    void openStore();
    void listen();
    void serve(const IncomingRequest& incoming, httplib::Response& res) {
        send(dispatcher->handle(incoming), res);
    }
};

void DemoService::Impl::openStore() {
    std::filesystem::create_directories(options.dataFolder);
    const auto file = options.dataFolder / kStoreFileName;
    if (options.reset) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(file.string() + suffix);
        }
    }
    store.emplace(file);
    store->execute(SessionTokens::kSchema);
    for (const std::string& statement : definition.tables()) store->execute(statement);
    SeedLoader::loadMissing(*store, definition.seeds(), options.seedFolder, options.now());
    IMAccounts& imAccounts = *definition.imAccounts();
    if (options.imServer) imAccounts.useServer(*options.imServer);
    imAccounts.provisionAll(*store);
    seededIMAccounts = IMAccounts::seeded(*store, options.seedFolder);
    systemIMAccount = IMAccounts::system(*store);
}

void DemoService::Impl::listen() {
    // httplib's default lets a second server share the port (SO_REUSEPORT): a second service
    // on a taken port must fail instead of silently splitting the requests.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_payload_max_length(options.maxBodyBytes);
    server.set_keep_alive_timeout(1);
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        serve(incomingOf(req), res);
    });
    server.Post(".*", httplib::Server::HandlerWithContentReader(
                          [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
                              IncomingRequest incoming = incomingOf(req);
                              if (!readBody(req, reader, incoming)) {
                                  // httplib marks a body over the limit with 413.
                                  incoming.tooLarge = res.status == 413;
                                  incoming.malformedBody = !incoming.tooLarge;
                              }
                              serve(incoming, res);
                          }));
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const int status = res.status;
            const OutgoingReply reply =
                Dispatcher::envelope(ApiReply::failure(status, transportMessage(status)));
            res.set_content(reply.body, reply.contentType.c_str());
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            send(Dispatcher::envelope(ApiReply::failure(kInternalError, "服务器内部错误")), res);
        });

    const std::string host = "127.0.0.1";
    if (options.port == 0) {
        port = server.bind_to_any_port(host);
    } else {
        port = server.bind_to_port(host, options.port) ? options.port : -1;
    }
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(options.port));
    }
    dispatcher.emplace(definition, *store, RequestSignature(options.signingSalt), options.now,
                       "http://" + host + ":" + std::to_string(port));
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; the socket already accepts.
    while (!server.is_running()) std::this_thread::yield();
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
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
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

std::filesystem::path DemoService::defaultDataFolder() {
    return sys::Paths::root() / "demoservice";
}

std::filesystem::path DemoService::defaultSeedFolder() {
    return DRAPOLIX_DEMO_SEED_FOLDER;
}

}  // namespace demoservice
