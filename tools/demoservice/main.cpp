// drapolix-demo-service [--port N] [--data DIR] [--reset] [--im-data DIR] [--im-port N]
//                       [--im-domain D] [--log FILE]
//
// The REST API on 127.0.0.1 with seeded data. Prints its base URL as the first line of
// standard output once it accepts connections; logs to standard error (or a file it keeps
// bounded, FILE and FILE.1); stops on SIGINT or
// SIGTERM. With the XMPP server's data folder, every user's IM account is created there; with
// an IM port, the seeded goddesses chat over the XMPP server on that port.
#include <malloc.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "tools/demoservice/DemoGoddesses.h"
#include "tools/demoservice/DemoNotices.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/XmppLoginWait.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: drapolix-demo-service [--port N] [--data DIR] [--reset] [--im-data DIR]\n"
        "                             [--im-port N] [--im-domain D] [--log FILE]\n"
        "  --port N       listen on 127.0.0.1:N (default 8080; 0 picks a free port)\n"
        "  --data DIR     keep the state in DIR, one service's at a time (default: demoservice\n"
        "                 under the sandbox root)\n"
        "  --reset        start again from the seed files in resources/demo\n"
        "  --im-data DIR  the XMPP server's (prosody's) data folder: every user's IM account\n"
        "                 is created there, with a password the sign-in reply hands its user\n"
        "  --im-port N    the seeded goddesses chat over the XMPP server on 127.0.0.1:N\n"
        "  --im-domain D  the XMPP domain of the accounts (default localhost)\n"
        "  --log FILE     the log goes to FILE; past 16 MB it becomes FILE.1 (replacing the\n"
        "                 one before) and FILE starts again\n"
        "The first line on standard output is the base URL; the log goes to standard error.\n"
        "The signature salt is the client's setting \"signing_salt\" (DRAPOLIX_SIGNING_SALT);\n"
        "payment notifications are signed with \"pay_notify_key\" (DRAPOLIX_PAY_NOTIFY_KEY).\n",
        out);
}

struct Command {
    demoservice::DemoService::Options service;
    std::optional<int> imPort;
    std::string imDomain = "localhost";
    std::filesystem::path imData;
    std::filesystem::path logFile;
};

std::optional<int> portOf(const char* text) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) return std::nullopt;
    return static_cast<int>(port);
}

// Options from the command line; none (after printing why) when it is wrong or asks for help.
std::optional<Command> parse(int argc, char** argv, int& exitCode) {
    Command command;
    command.service.port = 8080;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--reset") {
            command.service.reset = true;
        } else if (arg == "--port" && hasValue && portOf(argv[i + 1])) {
            command.service.port = *portOf(argv[++i]);
        } else if (arg == "--im-port" && hasValue && portOf(argv[i + 1])) {
            command.imPort = *portOf(argv[++i]);
        } else if (arg == "--im-domain" && hasValue && *argv[i + 1]) {
            command.imDomain = argv[++i];
        } else if (arg == "--im-data" && hasValue && *argv[i + 1]) {
            command.imData = argv[++i];
        } else if (arg == "--log" && hasValue && *argv[i + 1]) {
            command.logFile = argv[++i];
        } else if (arg == "--data" && hasValue && *argv[i + 1]) {
            command.service.dataFolder = argv[++i];
        } else {
            std::fprintf(stderr, "drapolix-demo-service: bad argument %s\n", arg.c_str());
            printUsage(stderr);
            exitCode = 2;
            return std::nullopt;
        }
    }
    if (!command.logFile.empty()) {
        try {
            command.service.logFile = std::make_shared<demoservice::LogFile>(command.logFile);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "drapolix-demo-service: %s\n", error.what());
            exitCode = 1;
            return std::nullopt;
        }
    }
    command.service.signingSalt = sys::Config::shared().signingSalt();
    command.service.payNotifyKey = sys::Config::shared().get("pay_notify_key");
    if (command.service.payNotifyKey.empty()) {
        std::fputs(
            "drapolix-demo-service: no pay_notify_key: WeChat and Alipay orders stay unpaid\n",
            stderr);
    }
    if (!command.imData.empty()) {
        command.service.imServer.emplace(command.imData, command.imDomain);
    }
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto command = parse(argc, argv, exitCode);
    if (!command) return exitCode;

    // Before any thread: each of the many request threads would get a heap arena of its own,
    // where the pictures it draws leave holes that only it fills again. (Large blocks always
    // from the system instead, M_MMAP_THRESHOLD, took a few more megabytes off but made
    // drawing twice as slow.)
    mallopt(M_ARENA_MAX, 2);
    // Before SQLite starts: its count of the memory it holds takes one mutex of the whole
    // process at each allocation, which the request threads' connections wait on for nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

    // A write past the process's file size limit (`ulimit -f`) fails as on a full disk (EFBIG),
    // answered 503 like any full disk, rather than ending the service: the signal's default
    // ended it at the first write that reached the limit, and then every start on that store.
    std::signal(SIGXFSZ, SIG_IGN);
    // The server's threads inherit this mask; only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        const Command& c = *command;
        demoservice::DemoService service(command->service);
        std::printf("%s\n", service.baseUrl().c_str());
        std::fflush(stdout);
        std::optional<demoservice::DemoGoddesses> goddesses;
        std::optional<demoservice::DemoNotices> notices;
        // Stopped before the IM accounts it starts go (declared after them).
        std::optional<demoservice::XmppLoginWait> imServer;
        if (c.imPort) {
            demoservice::DemoGoddesses::Settings settings;
            settings.im.port = *c.imPort;
            settings.im.domain = c.imDomain;
            settings.im.fileHost = service.baseUrl();
            settings.serviceUrl = service.baseUrl();
            settings.goods = demoservice::DemoGoddesses::seededGoods(c.service.seedFolder);
            settings.memory = service.goddessMemory();
            const auto& people = service.seededIMAccounts();
            // The service answers at once; its IM accounts log in once the XMPP server takes
            // logins. The goddesses log in once the notices are out: a scripted goddess online
            // would take the notices meant for the person who signs in as her later.
            const auto startIM = [&notices, &goddesses, &service, &people, settings, &c] {
                notices.emplace(
                    demoservice::DemoNotices::Settings{
                        settings.im, service.baseUrl(), c.service.dataFolder / "im_notices_sent",
                        [&goddesses, settings, &people] { goddesses.emplace(settings, people); }},
                    people, service.systemIMAccount());
            };
            imServer.emplace(*c.imPort, c.imDomain, startIM);
        }
        // The goddesses' IM clients answer on the main run loop, which this thread runs.
        std::thread stopper([&stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            sys::RunLoop::main().post(sys::unbound([] { sys::RunLoop::main().stop(); }));
        });
        sys::RunLoop::main().run();
        stopper.join();
        std::fprintf(stderr, "drapolix-demo-service: stopping\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "drapolix-demo-service: %s\n", error.what());
        return 1;
    }
    return 0;
}
