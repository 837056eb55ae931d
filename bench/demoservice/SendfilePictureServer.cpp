// The stored pictures of scripts/bench-demo-service sent as the service sends them: a file
// beside the store from the file to the socket with sendfile (opened once a reply), a picture
// of one piece from memory, by a bare server with a thread per connection and blocking sends,
// nothing else in its way. The bare cpp-httplib server copies every reply from the process's
// memory into the socket, which the service does not: this is the floor of the same work.
//
//   drapolix_sendfile_picture_server DIR   serves the pictures of the store in DIR (prepared by
//                                          drapolix_bare_demo_service prepare) on a free port of
//                                          127.0.0.1, printing its base URL first; stops on
//                                          SIGINT or SIGTERM
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "bench/demoservice/BenchServer.h"
#include "platform/foundation/FileDescriptor.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/StorePool.h"
#include "tools/demoservice/StoredFiles.h"

namespace {

// As many as the bare cpp-httplib server's pool.
constexpr int kThreads = 64;

// A picture: the path of its file beside the store, or its bytes.
using Picture = std::variant<std::filesystem::path, std::shared_ptr<const std::string>>;

std::map<std::string, Picture> pictures(const std::filesystem::path& store) {
    std::map<std::string, Picture> found;
    for (auto& [name, bytes] : benchserver::storedPictures(store)) found.emplace(name, bytes);
    demoservice::StorePool stores(store);
    const demoservice::StorePool::Lease lease = stores.reader();
    for (const demoservice::Row& row :
         lease.store().query("SELECT u.name AS name, f.name AS file FROM uploaded_files AS u"
                             " JOIN stored_files AS f ON f.id = u.file WHERE f.name IS NOT NULL")) {
        found[row.get("name").asString()] =
            demoservice::StoredFiles::folderOf(store) / row.get("file").asString();
    }
    return found;
}

bool sendAll(int fd, std::string_view bytes, int flags = 0) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | flags);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string head(int status, std::size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
           "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Answers one request for `target`; false once the connection is gone.
bool answer(int fd, std::string_view target, const std::map<std::string, Picture>& all) {
    constexpr std::string_view kPrefix = "/upload/";
    const auto found = target.starts_with(kPrefix)
                           ? all.find(std::string(target.substr(kPrefix.size())))
                           : all.end();
    if (found == all.end()) return sendAll(fd, head(404, 0));
    if (const auto* bytes = std::get_if<std::shared_ptr<const std::string>>(&found->second)) {
        return sendAll(fd, head(200, (*bytes)->size()), MSG_MORE) && sendAll(fd, **bytes);
    }
    const sys::FileDescriptor file(
        ::open(std::get<std::filesystem::path>(found->second).c_str(), O_RDONLY | O_CLOEXEC));
    const off_t size = file.get() < 0 ? -1 : ::lseek(file.get(), 0, SEEK_END);
    if (size < 0) return sendAll(fd, head(404, 0));
    if (!sendAll(fd, head(200, static_cast<std::size_t>(size)), MSG_MORE)) return false;
    for (off_t at = 0; at < size;) {
        if (::sendfile(fd, file.get(), &at, static_cast<std::size_t>(size - at)) <= 0) return false;
    }
    return true;
}

// Reads each request's head and answers it, until the client closes.
void serveConnection(int fd, const std::map<std::string, Picture>& all) {
    const sys::FileDescriptor connection(fd);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::string pending;
    char buffer[16 * 1024];
    for (;;) {
        const auto end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
            if (received <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(received));
            continue;
        }
        const std::string_view line = std::string_view(pending).substr(0, pending.find("\r\n"));
        const auto space = line.find(' ');
        const std::string_view target =
            line.substr(space + 1, line.find(' ', space + 1) - space - 1);
        if (!answer(fd, target, all)) return;
        pending.erase(0, end + 4);
    }
}

int serve(const std::filesystem::path& folder) {
    const sigset_t stopSignals = benchserver::blockStopSignals();
    // sendfile takes no MSG_NOSIGNAL: a client gone mid-reply is an error, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    const auto all = pictures(folder / "demo.sqlite");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1024) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("drapolix_sendfile_picture_server");
        return 1;
    }
    // A thread for every connection the bench opens, kept for the next one (so the bench counts
    // what they did): each takes a connection and serves it until its client closes it.
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                serveConnection(fd, all);
            }
        });
    }
    std::printf("http://127.0.0.1:%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    // Connections still open end with the process.
    ::shutdown(listener, SHUT_RDWR);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return serve(argv[1]);
    std::fputs("usage: drapolix_sendfile_picture_server DIR\n", stderr);
    return 2;
}
