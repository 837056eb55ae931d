#pragma once

#include <memory>

#include "platform/uikit/Object.h"
#include "summon/CallView.h"

// The goddess's floating button on her tab bar: its ring turns without end, its centre shows
// the mascot, and a tap opens the grab screen over the current screen. The goddesses' tab bar
// makes the one manager and shows its button. It never talks to the service. Main thread only.
class GoddessCallManager : public sys::Object,
                           public std::enable_shared_from_this<GoddessCallManager>,
                           public CallViewDelegate {
public:
    static constexpr double kButtonSize = 48;
    static constexpr const char* kGrabScreenClass = "GoddessActionVC";

    ~GoddessCallManager() override;

    // A new turning 48-point button at the origin, reporting to the manager; it is the
    // manager's button from now on.
    std::shared_ptr<CallView> callView();
    const std::shared_ptr<CallView>& currentCallView() const { return callView_; }

    // Presents a new grab screen, animated, on the root navigation controller; the screens
    // below stay visible under it.
    void callViewClicked() override;
    // Back from the background: the ring turns again.
    void appBecomeActivity();

    // Kept beside the switch's; nothing reads it.
    bool on() const { return on_; }
    void setOn(bool on) { on_ = on; }

protected:
    // Observes "APPDIDBECOMEACTIVE".
    void afterInit() override;

private:
    std::shared_ptr<CallView> callView_;
    bool on_ = false;
};
