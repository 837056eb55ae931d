#pragma once

#include <functional>
#include <string>

#include "platform/foundation/BoundStep.h"

namespace sys {

// The running app has no real outside services: with demo mode on, the local kits answer by
// themselves as a person trying the app would expect (the push service registers, a payment
// asks for confirmation and succeeds, a share succeeds...) and say in the log what they did.
// Off by default, so tests drive every callback themselves; the app's entry point turns it on.
class KitDemoMode {
public:
    static bool isOn();
    static void setOn(bool on);

    // Writes "<kit>: <what>" to the log. Callers never pass keys or secrets.
    static void log(const std::string& kit, const std::string& what);
    // A plain dialog on the key window with "取消" and "确认"; the chosen block runs after it
    // is answered. Without a key window the request counts as confirmed.
    static void confirm(const std::string& title, const std::string& message,
                        BoundStep<void()> onConfirm, BoundStep<void()> onCancel);
};

}  // namespace sys
