#pragma once

#include <memory>

#include "platform/uikit/Object.h"
#include "summon/CallView.h"

// Dresses the auto-grab switch of the grab screen: its centre image and the turning of its
// ring (one turn a second) show whether auto-grab is on. The grab screen is the button's
// delegate and decides what a tap does. Lives as long as the grab screen.
class GoddessActionCallManager : public sys::Object,
                                 public std::enable_shared_from_this<GoddessActionCallManager> {
public:
    static constexpr double kButtonSize = 65;
    static constexpr double kTurnSeconds = 1;
    // The centre shows what a tap does: stop while auto-grab is on, start while it is off.
    static constexpr const char* kOnImage = "btn_grab_off";
    static constexpr const char* kOffImage = "btn_grab_on";

    ~GoddessActionCallManager() override;

    // A new 65-point switch at the origin, showing auto-grab off; it is the manager's button
    // from now on, and "APPDIDBECOMEACTIVE" re-applies its state.
    std::shared_ptr<CallView> callView();
    const std::shared_ptr<CallView>& currentCallView() const { return callView_; }

    bool on() const { return on_; }
    bool isAutoGrab() const { return on_; }
    // Stores the state and shows it.
    void setOn(bool on);
    // Centre image and ring by the state.
    void refreshCallView();
    void appBecomeActivity();
    void startActivity();
    void stopActivity();

private:
    void ininializeCallView();
    void initializeData();

    std::shared_ptr<CallView> callView_;
    bool on_ = false;
};
