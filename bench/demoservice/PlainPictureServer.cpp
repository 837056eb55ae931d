// The two stored pictures of scripts/bench-demo-service served by a plain cpp-httplib server, as
// one would write it without the service's connection layer: each picture read once from the
// store, each reply's body set with set_content from memory. The baseline the service's cost
// of a picture is held against.
//
//   drapolix_plain_picture_server DIR   serves the pictures of the store in DIR (prepared by
//                                       drapolix_bare_demo_service prepare) on a free port of
//                                       127.0.0.1, printing its base URL first; stops on SIGINT
//                                       or SIGTERM
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/demoservice/BenchServer.h"

namespace {

int serve(const std::filesystem::path& folder) {
    const sigset_t stopSignals = benchserver::blockStopSignals();

    const auto pictures = benchserver::storedPictures(folder / "demo.sqlite");
    httplib::Server server;
    server.set_tcp_nodelay(true);
    // A thread for every connection the bench opens, as for the bare server: a kept-alive
    // connection holds its thread. The library takes the pool's ownership.
    server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(64).release(); };
    server.set_keep_alive_max_count(10000);
    server.Get(R"(/upload/([0-9a-f]{32}))",
               [&](const httplib::Request& req, httplib::Response& res) {
                   const auto found = pictures.find(req.matches[1]);
                   if (found != pictures.end()) res.set_content(*found->second, "image/jpeg");
               });
    return benchserver::serveUntilStopped(server, stopSignals);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return serve(argv[1]);
    std::fputs("usage: drapolix_plain_picture_server DIR\n", stderr);
    return 2;
}
