#pragma once

#include <memory>
#include <string>

namespace sys {
class TableViewCell;
class ViewController;
}  // namespace sys

// The menu rows of the role homes' side panels and the way the panels open screens.
class SidePanelRow {
public:
    static constexpr double kHeight = 45;

    // A row 45 high: the icon at `iconX`, the title beside it, an arrow on the right and a thin
    // separator at the bottom, on a clear background without selection highlight.
    static std::shared_ptr<sys::TableViewCell> make(double iconX, const std::string& icon,
                                                    const std::string& title, double width);
    // Pushes the screen onto the root navigation stack, animated.
    static void push(std::shared_ptr<sys::ViewController> screen);
    // Pushes a new screen of the class registered under that name.
    static void push(const std::string& className);
    // The app's page in the store, opened with the system.
    static void openStorePage();
};
