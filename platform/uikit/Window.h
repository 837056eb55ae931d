#pragma once

#include <memory>

#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

namespace sys {

// The top of a view tree on screen. A window starts hidden; makeKeyAndVisible() shows it.
//
// The root controller's view fills the window and lies below every other subview, so views
// added to the window (tab bars, toasts, HUDs, pop-ups, sheets) stay above it, also when the
// root changes. Replacing the root while the window shows: the screen the old stack shows
// (its top presented screen, else the old root) gets viewWillDisappear, the old views leave
// the window (presented screens are dropped with them), the new root's view goes in and gets
// viewWillAppear, then the old screen gets viewDidDisappear and the new root viewDidAppear.
class Window : public View {
public:
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    // With the main screen's bounds.
    Window();
    explicit Window(Rect frame);
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> root);
    // Replaces the root and clears everything else off the window, for a new start (a logout):
    // the old root and every screen it presents leave, from the top down, each one on screen
    // told it disappears; then every other view leaves the window (bars, alerts, sheets,
    // panels, pop-ups, HUDs, also what the old screens added while disappearing) and a finger
    // still down on the window is cancelled. Only then does the new root come in and appear, alone
    // on the window.
    void startOverWithRootViewController(std::shared_ptr<ViewController> root);

    // Shows the window, makes it the key window and lets its root appear.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // The application.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    // Takes the root and its presented screens off the window, each one on screen told it
    // disappears, the topmost first.
    void dropRootStack();

    std::shared_ptr<ViewController> root_;
    double level_ = kLevelNormal;
};

}  // namespace sys
