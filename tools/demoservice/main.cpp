// drapolix-demo-service [--port N] [--data DIR] [--reset]
//
// The REST API on 127.0.0.1 with seeded data. Prints its base URL as the first line of
// standard output once it accepts connections; logs to standard error; stops on SIGINT or
// SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "platform/foundation/Config.h"
#include "tools/demoservice/DemoService.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: drapolix-demo-service [--port N] [--data DIR] [--reset]\n"
        "  --port N    listen on 127.0.0.1:N (default 8080; 0 picks a free port)\n"
        "  --data DIR  keep the state in DIR (default: demoservice under the sandbox root)\n"
        "  --reset     start again from the seed files in resources/demo\n"
        "The first line on standard output is the base URL; the log goes to standard error.\n"
        "The signature salt is the client's setting \"signing_salt\" (DRAPOLIX_SIGNING_SALT).\n",
        out);
}

std::optional<int> portOf(const char* text) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) return std::nullopt;
    return static_cast<int>(port);
}

// Options from the command line; none (after printing why) when it is wrong or asks for help.
std::optional<demoservice::DemoService::Options> parse(int argc, char** argv, int& exitCode) {
    demoservice::DemoService::Options options;
    options.port = 8080;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--port" && hasValue && portOf(argv[i + 1])) {
            options.port = *portOf(argv[++i]);
        } else if (arg == "--data" && hasValue && *argv[i + 1]) {
            options.dataFolder = argv[++i];
        } else {
            std::fprintf(stderr, "drapolix-demo-service: bad argument %s\n", arg.c_str());
            printUsage(stderr);
            exitCode = 2;
            return std::nullopt;
        }
    }
    options.signingSalt = sys::Config::shared().signingSalt();
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = parse(argc, argv, exitCode);
    if (!options) return exitCode;

    // The server's threads inherit this mask; only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        demoservice::DemoService service(std::move(*options));
        std::printf("%s\n", service.baseUrl().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "drapolix-demo-service: stopping\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "drapolix-demo-service: %s\n", error.what());
        return 1;
    }
    return 0;
}
