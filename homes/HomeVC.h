#pragma once

#include <memory>

#include "ui/ColumnScrollVC.h"

class HomeManagerView;

// The home tab of both roles, the root of the role's navigation stack: two pages, the newest
// feed ("最新") and the scene feed ("drapolix"), switched by their titles or a sideways swipe.
// While it is on screen the role's tab bar is visible; when another screen covers it, or the
// stack leaves the window, the bar is hidden. The side panel's button is on the left.
class HomeVC : public ColumnScrollVC {
public:
    static constexpr const char* kNewestTitle = "最新";
    static constexpr const char* kScenesTitle = "drapolix";
    static constexpr const char* kScenePageEvent = "home__new_click";

    std::vector<std::string> titleArray() override;
    Screens vcArray() override;
    // The scene page raises its analytics event each time it is selected.
    void titleViewSelectedIndex(std::int64_t index) override;

    // The pages, no right swipe back, and the side-panel button on the left.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The pages end above the tab bar.
    void viewDidLayoutSubviews() override;

    // The side panel's hook; the role homes fill it.
    virtual void showLeftView() {}

protected:
    // The tab bar this home shows and hides: the men's for gender 1, the goddesses' for 0.
    virtual std::shared_ptr<HomeManagerView> roleManagerView() const;
};
