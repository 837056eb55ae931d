#pragma once

#include <memory>

#include "homes/HomeSidePanel.h"
#include "homes/HomeVC.h"
#include "homes/MensHomeView.h"

// The men's home: tab 0 of the men's bar and the root of their navigation stack. It shows the
// summon intro once on the device and keeps the man's side panel on the window.
class HomeOfMensVC : public HomeVC {
public:
    static constexpr const char* kIntroImage = "intro_home_call";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void showLeftView() override;
    // The dimmed overlay pointing at the summon button; it goes on a tap.
    void showIntrolView();

    const std::shared_ptr<MensHomeView>& mensHomeView() const { return sidePanel_.panel(); }

protected:
    // Always the men's bar, whoever is signed in by the time the home goes away (a logout
    // clears the session before the stack is replaced).
    std::shared_ptr<HomeManagerView> roleManagerView() const override;

private:
    HomeSidePanel<MensHomeView> sidePanel_;
};
