#pragma once

#include <memory>

namespace sys {
class NavigationController;
class Window;
}  // namespace sys

// The application's root navigation stack and key window, as the summon's screens and panels
// reach them.

// The application delegate's root navigation controller; none before a home or the login
// screen is installed.
std::shared_ptr<sys::NavigationController> appRootNavigator();
std::shared_ptr<sys::Window> appKeyWindow();
// Hides, animated, every progress HUD of the key window.
void hideKeyWindowHUDs();
