#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "account/SessionSteps.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TerminationSignals.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/media/AudioDevice.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "platform/window/DesktopWindow.h"
#include "shell/drapolixAppDelegate.h"

namespace {

// The screenshot's scale: the phone's 640 x 1136 pixels.
constexpr double kScreenshotScale = 2;

void printUsage(std::FILE* out) {
    std::fprintf(
        out,
        "usage: drapolix [--zoom 1|2] | --print-tree | --screenshot FILE.png | --first-frame |\n"
        "       --help\n"
        "  (no option)        run the application until it is terminated: in a desktop window\n"
        "                     when a display is there (DISPLAY or WAYLAND_DISPLAY), else\n"
        "                     headless, printing the key window's view tree once start-up has\n"
        "                     settled; a window that does not open ends it with status 1\n"
        "  --zoom 1|2         window pixels per point (default 2 when the display is tall enough)\n"
        "  --print-tree       start headless, print the key window's view tree and exit\n"
        "  --screenshot FILE  start headless, let start-up settle, write the screen as a PNG of\n"
        "                     640 x 1136 pixels and exit (no display needed)\n"
        "  --first-frame      start headless, draw the first frame as the window would and\n"
        "                     end at once (for timing a launch as a whole process)\n"
        "  --help             show this text\n"
        "The API host is the setting \"api_host\" (DRAPOLIX_API_HOST). Voice clips are\n"
        "recorded from \"audio_input\" (auto, microphone, signal, silence or a WAV file)\n"
        "and played on the speakers and into \"audio_output_file\" when set. The phone system\n"
        "version the app reports and branches on is \"system_version\" (default 9.3).\n");
}

struct Options {
    enum class Mode { Run, PrintTree, Screenshot, FirstFrame, Help } mode = Mode::Run;
    std::string screenshotPath;
    int zoom = 0;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    bool modeSet = false;
    auto setMode = [&](Options::Mode mode) {
        if (modeSet) return false;
        modeSet = true;
        options.mode = mode;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            if (!setMode(Options::Mode::Help)) return std::nullopt;
        } else if (arg == "--print-tree") {
            if (!setMode(Options::Mode::PrintTree)) return std::nullopt;
        } else if (arg == "--first-frame") {
            if (!setMode(Options::Mode::FirstFrame)) return std::nullopt;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            if (!setMode(Options::Mode::Screenshot)) return std::nullopt;
            options.screenshotPath = argv[++i];
        } else if (arg == "--zoom" && i + 1 < argc) {
            const std::string zoom = argv[++i];
            if (zoom != "1" && zoom != "2") return std::nullopt;
            options.zoom = zoom[0] - '0';
        } else {
            std::fprintf(stderr, "drapolix: unknown option %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (options.zoom != 0 && options.mode != Options::Mode::Run) return std::nullopt;
    return options;
}

std::shared_ptr<sys::ApplicationDelegate> makeDelegate() {
    return std::make_shared<drapolixAppDelegate>();
}

// Headless, the terminal is the screen: the window's views with their classes, frames and
// texts.
bool printKeyWindow() {
    const auto window = sys::Application::shared().keyWindow();
    if (!window) {
        std::fprintf(stderr, "drapolix: no key window after start-up\n");
        return false;
    }
    std::fputs(window->dumpTree().c_str(), stdout);
    std::fflush(stdout);
    return true;
}

int printTree() {
    sys::Application& app = sys::Application::shared();
    app.launch(makeDelegate());
    sys::RunLoop::main().runUntilIdle();
    const bool printed = printKeyWindow();
    app.terminate();
    return printed ? 0 : 1;
}

// Runs the loop until start-up has come to rest: nothing falling due within half a second
// (transitions and delayed steps done) for a third of a second, three seconds at most.
void settle() {
    using namespace std::chrono;
    sys::RunLoop& loop = sys::RunLoop::main();
    const auto start = steady_clock::now();
    auto quietSince = start;
    loop.runUntil(
        [&] {
            const auto now = steady_clock::now();
            const auto due = loop.nextDueTime();
            if (due && *due <= loop.now() + 0.5) quietSince = now;
            return now - quietSince >= milliseconds(330) || now - start >= seconds(3) ||
                   sys::Application::shared().isTerminated();
        },
        3.5);
}

int screenshot(const std::string& path) {
    sys::Application& app = sys::Application::shared();
    app.launch(makeDelegate());
    settle();
    const sys::ImagePtr image = sys::Renderer().screenshot(kScreenshotScale);
    const bool written = sys::writeFileAtomically(path, image->pngData());
    app.terminate();
    if (!written) {
        std::fprintf(stderr, "drapolix: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// The launch up to its first frame: the delegate's start-up, then the screen drawn once at the
// phone's scale, as the desktop window's first tick draws it. Ends without tearing down (and
// without destroying the statics), so a timing of the whole process ends where the first frame
// is (the launch's workers, the link watcher and the picture sweep, end with the process).
int firstFrame() {
    sys::Application::shared().launch(makeDelegate());
    sys::Renderer renderer;
    sys::BitmapContext canvas(sys::Screen::main().bounds().size, kScreenshotScale);
    renderer.play(renderer.recordScreen(), canvas);
    std::printf("first frame: %d\n", canvas.nativePixels().data[0]);
    std::fflush(stdout);
    std::_Exit(0);
}

int runHeadless() {
    // Delayed work that is due at once runs after everything already posted: start-up has
    // settled by then.
    postAfterLasting(LastingStep::HeadlessWindowPrint, 0, [] { printKeyWindow(); });
    return sys::Application::main(makeDelegate);
}

// Whether the run is to show a desktop window: a display is named.
bool wantsWindow(const Options& options) {
    return options.mode == Options::Mode::Run && sys::DesktopWindow::displayAvailable();
}

// The run's desktop window, when it wants one and the window opens.
std::unique_ptr<sys::DesktopWindow> openWindow(const Options& options) {
    if (!wantsWindow(options)) return nullptr;
    return sys::DesktopWindow::open({.zoom = options.zoom});
}

int run(std::unique_ptr<sys::DesktopWindow> window) {
    sys::AudioDevice::shared().useConfiguredDevices();
    if (!window) return runHeadless();
    window->start();
    return sys::Application::main(makeDelegate);
}

int runMode(const Options& options, std::unique_ptr<sys::DesktopWindow> window) {
    switch (options.mode) {
        case Options::Mode::Help:
            printUsage(stdout);
            return 0;
        case Options::Mode::PrintTree:
            return printTree();
        case Options::Mode::Screenshot:
            return screenshot(options.screenshotPath);
        case Options::Mode::FirstFrame:
            return firstFrame();
        case Options::Mode::Run:
            break;
    }
    return run(std::move(window));
}

// The modes that start the application's services (--first-frame ends before any starts).
bool startsServices(Options::Mode mode) {
    return mode == Options::Mode::Run || mode == Options::Mode::PrintTree ||
           mode == Options::Mode::Screenshot;
}

// The threads of the process besides this one, by name: none once the application has ended
// (every owner stopped its own), so the statics are destroyed with no thread running.
std::vector<std::string> otherThreads() {
    std::vector<std::string> names;
    const std::string self = std::to_string(::gettid());
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        if (task.path().filename() == self) continue;
        std::string name = "?";
        if (const auto comm = sys::readFile(task.path() / "comm")) {
            name.assign(comm->begin(), comm->end());
            while (!name.empty() && name.back() == '\n') name.pop_back();
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Pango hands font work to detached threads of its own (fontconfig's set-up, font sorting),
// which no one can join: they end by themselves soon after their task. The end waits for
// them, within a bound, so that none runs while the statics are destroyed.
std::vector<std::string> otherThreadsOnceLibrariesEnded() {
    using namespace std::chrono_literals;
    constexpr auto kLibraryThreadsPatience = 2s;
    const auto deadline = std::chrono::steady_clock::now() + kLibraryThreadsPatience;
    std::vector<std::string> left = otherThreads();
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        left = otherThreads();
    }
    return left;
}

// Runs before any other code of the program: its libraries' constructors, its own static
// initializers and main. From then on SIGINT and SIGTERM wait, blocked, for their reader (or
// for main to give them back their default action where nothing reads them), instead of ending
// the launch half-way by their default action. Started as people start it (drapolix, the
// static app/Launcher.cpp, which becomes this program), they come blocked already, before the
// dynamic loader maps this program's libraries; this keeps the block where the program is
// started directly (drapolix-app), from its first code on.
void blockTerminationSignals(int, char**, char**) {
    sys::TerminationSignals::block();
}
[[gnu::used, gnu::section(".preinit_array")]] constexpr void (*kBlockTerminationSignals)(
    int, char**, char**) = blockTerminationSignals;

}  // namespace

int main(int argc, char** argv) {
    // A write to a connection the other side closed (libstrophe writes without MSG_NOSIGNAL)
    // fails with EPIPE, which the writer handles, instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // No real outside service exists here: the local kits answer as a demo would.
    sys::KitDemoMode::setOn(true);
    sys::Application::shared().adoptMachineIdentity();
    const std::optional<Options> options = parse(argc, argv);
    if (!options || !startsServices(options->mode)) {
        // Nothing reads SIGINT and SIGTERM in these ways of running: they end it by default.
        sys::TerminationSignals::unblock();
        if (!options) {
            printUsage(stderr);
            return 2;
        }
        return runMode(*options, nullptr);
    }
    // SIGINT and SIGTERM end the application as closing its window does (Application::
    // terminate, on the main loop): blocked since the program's first moment, before any thread
    // is made, and read by a thread of their own.
    //
    // The window opens while this is the process's only thread: stdio then reads without
    // locking, and opening X's input method reads its Compose table (thousands of lines) a
    // character at a time, 13 million instructions more once any other thread has run. A
    // signal meanwhile waits, blocked, for its reader.
    std::unique_ptr<sys::DesktopWindow> window = openWindow(*options);
    // A display was named and no window came: said, and the run ends, rather than go on with
    // nothing to show for it.
    if (!window && wantsWindow(*options)) {
        std::fprintf(stderr,
                     "drapolix: the window did not open (the line above says why); without "
                     "DISPLAY and WAYLAND_DISPLAY the app runs headless\n");
        return 1;
    }
    sys::TerminationSignals signals([](int) { sys::Application::shared().terminate(); });
    // Every way of ending has come through Application::terminate() by the time the mode
    // returns: the application's services have stopped their threads. The signals' reader goes
    // last; a signal that comes after it waits, blocked, and goes with the process.
    const int status = runMode(*options, std::move(window));
    signals.stop();
    if (const auto left = otherThreadsOnceLibrariesEnded(); !left.empty()) {
        std::string names;
        for (const std::string& name : left) names += " " + name;
        sys::Log::write("drapolix: " + std::to_string(left.size()) +
                        " threads still run at exit:" + names);
    }
    return status;
}
