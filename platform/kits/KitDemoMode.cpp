/*
 * Holds the process-wide demo switch and the helpers that kits use to report and confirm what they
 * simulate. Neither log() nor confirm() reads the switch, so callers test isOn() first. The flag
 * is atomic and can be read from any thread without a lock.
 */
#include "platform/kits/KitDemoMode.h"

#include <atomic>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/TestReset.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"

namespace sys {

namespace {

std::atomic<bool>& demoFlag() {
    static std::atomic<bool> on{false};
    // The comma expression gives the static a value, so the reset is registered once, on first use
    // of the flag.
    [[maybe_unused]] static const bool registered = (TestReset::add([] { on = false; }), true);
    return on;
}

}  // namespace

bool KitDemoMode::isOn() {
    return demoFlag().load();
}

void KitDemoMode::setOn(bool on) {
    demoFlag() = on;
    AudioDeviceService::shared().setLogsRequests(on);
}

void KitDemoMode::log(const std::string& kit, const std::string& what) {
    Log::write(kit + ": " + what);
}

void KitDemoMode::confirm(const std::string& title, const std::string& message,
                          BoundStep<void()> onConfirm, BoundStep<void()> onCancel) {
    if (!Application::shared().keyWindow()) {
        // Runs before confirm() returns, and onCancel is dropped.
        if (onConfirm) onConfirm();
        return;
    }
    auto alert =
        std::make_shared<AlertView>(title, message, AlertButton{"取消", std::move(onCancel)},
                                    std::vector<AlertButton>{{"确认", std::move(onConfirm)}});
    alert->show();
}

}  // namespace sys
