#pragma once

#include <memory>

#include "homes/GoddessHomeView.h"
#include "homes/HomeSidePanel.h"
#include "homes/HomeVC.h"

// The goddesses' home: tab 0 of the goddesses' bar and the root of their navigation stack. It
// shows the publishing intro once on the device and keeps the goddess's side panel on the
// window.
class GoddessHomeVC : public HomeVC {
public:
    static constexpr const char* kIntroImage = "intro_home_pub";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void showLeftView() override;
    // The side panel on the key window.
    void initializeView();
    // The dimmed overlay pointing at the publish button; it goes on a tap.
    void showIntrolView();

    const std::shared_ptr<GoddessHomeView>& goddessHomeView() const { return sidePanel_.panel(); }

protected:
    // Always the goddesses' bar, whoever is signed in by the time the home goes away (a logout
    // clears the session before the stack is replaced).
    std::shared_ptr<HomeManagerView> roleManagerView() const override;

private:
    HomeSidePanel<GoddessHomeView> sidePanel_;
};
