#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioDevice.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "shell/drapolixAppDelegate.h"

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: drapolix [--print-tree | --help]\n"
                 "  (no option)   run the application until it is terminated; the key window's\n"
                 "                view tree is printed once start-up has settled\n"
                 "  --print-tree  start headless, print the key window's view tree and exit\n"
                 "  --help        show this text\n"
                 "The API host is the setting \"api_host\" (DRAPOLIX_API_HOST). Voice clips are\n"
                 "recorded from \"audio_input\" (auto, microphone, signal, silence or a WAV file)\n"
                 "and played on the speakers and into \"audio_output_file\" when set.\n");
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
    sys::Application::shared().launch(makeDelegate());
    sys::RunLoop::main().runUntilIdle();
    return printKeyWindow() ? 0 : 1;
}

int run() {
    sys::AudioDevice::shared().useConfiguredDevices();
    // Delayed work that is due at once runs after everything already posted: start-up has
    // settled by then.
    sys::RunLoop::main().postAfter(0, [] { printKeyWindow(); });
    return sys::Application::main(makeDelegate);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        printUsage(stderr);
        return 2;
    }
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--print-tree") == 0) return printTree();
        std::fprintf(stderr, "drapolix: unknown option %s\n", argv[1]);
        printUsage(stderr);
        return 2;
    }
    return run();
}
