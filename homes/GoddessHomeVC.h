#pragma once

#include <memory>

#include "homes/HomeVC.h"

// The goddesses' home: tab 0 of the goddesses' bar and the root of their navigation stack.
class GoddessHomeVC : public HomeVC {
protected:
    // Always the goddesses' bar, whoever is signed in by the time the home goes away (a logout
    // clears the session before the stack is replaced).
    std::shared_ptr<HomeManagerView> roleManagerView() const override;
};
