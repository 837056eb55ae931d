#pragma once

#include <memory>

#include "homes/HomeVC.h"

// The men's home: tab 0 of the men's bar and the root of their navigation stack.
class HomeOfMensVC : public HomeVC {
protected:
    // Always the men's bar, whoever is signed in by the time the home goes away (a logout
    // clears the session before the stack is replaced).
    std::shared_ptr<HomeManagerView> roleManagerView() const override;
};
