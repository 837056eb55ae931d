#pragma once

#include <memory>
#include <string>
#include <vector>

#include "homes/HomeManagerView.h"

// The goddesses' tab bar: one for the process. It is a view the window holds once installed, so the
// one instance is shared by pointer.
class GoddessManagerView : public HomeManagerView {
public:
    static std::shared_ptr<GoddessManagerView> sharedInstance();

    std::vector<std::string> subViewControllerNames() const override;

    // Takes the bar off the window and forgets it; the next use builds a new one.
    static void resetForTesting();

private:
    static std::shared_ptr<GoddessManagerView>& instance();
};
