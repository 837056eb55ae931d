#pragma once

#include <httplib.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tools/demoservice/ReplyBytes.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/StorePool.h"

// What the bench's servers share: they serve the stored pictures from memory, stop on SIGINT
// or SIGTERM and tell the bench script where they listen by printing their base URL first.
namespace benchserver {

// Every stored upload of the store in `file`, read once, by its name.
inline std::map<std::string, std::shared_ptr<const std::string>> storedPictures(
    const std::filesystem::path& file) {
    std::map<std::string, std::shared_ptr<const std::string>> pictures;
    demoservice::StorePool stores(file);
    const demoservice::StorePool::Lease lease = stores.reader();
    for (const demoservice::Row& row : lease.store().query("SELECT name FROM uploaded_files")) {
        const std::string name = row.get("name").asString();
        const auto bytes =
            demoservice::storedBytes(stores, lease.store(), {"uploaded_files", "name", name});
        auto whole = std::make_shared<std::string>();
        if (bytes && bytes->read(0, bytes->size(), *whole)) pictures.emplace(name, whole);
    }
    return pictures;
}

// Blocks the stop signals in this thread and every thread started after it, so only
// serveUntilStopped's wait hears them: call it before any thread starts.
inline sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Serves on a free port of 127.0.0.1, printing its base URL, until a stop signal comes.
inline int serveUntilStopped(httplib::Server& server, const sigset_t& stopSignals) {
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    std::printf("http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    listening.join();
    return 0;
}

}  // namespace benchserver
