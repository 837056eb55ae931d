#pragma once

#include <memory>
#include <string>
#include <vector>

#include "homes/HomeManagerView.h"

// The men's tab bar: one for the process. It is a view the window holds once installed, so the
// one instance is shared by pointer.
class MensManagerView : public HomeManagerView {
public:
    static std::shared_ptr<MensManagerView> sharedInstance();

    std::vector<std::string> subViewControllerNames() const override;

    // Takes the bar off the window and forgets it; the next use builds a new one.
    static void resetForTesting();

protected:
    // An item was added to the man's fitting room: the dot goes on that tab at once.
    void refreshDressroom() override;

private:
    static std::shared_ptr<MensManagerView>& instance();
};
