#pragma once

#include <memory>

#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

// A role home's side panel: it waits on the key window just off its left edge, slides in when
// asked, fades with its home and leaves the window (and so its observers go) with its home.
template <class Panel>
class HomeSidePanel {
public:
    static constexpr double kFadeDuration = 0.2;

    HomeSidePanel() = default;
    HomeSidePanel(const HomeSidePanel&) = delete;
    HomeSidePanel& operator=(const HomeSidePanel&) = delete;
    ~HomeSidePanel() {
        if (panel_) panel_->removeFromSuperview();
    }

    const std::shared_ptr<Panel>& panel() const { return panel_; }

    // Makes the panel once and puts it on the key window.
    void create() {
        if (panel_) return;
        const auto window = sys::Application::shared().keyWindow();
        if (!window) return;
        const sys::Rect bounds = window->bounds();
        panel_ = sys::Object::make<Panel>(
            sys::Rect{-bounds.width(), 0, bounds.width(), bounds.height()});
        window->addSubview(panel_);
    }

    // Slides the panel in over the whole window, the tab bar included, which would otherwise
    // stay on top of it and take its taps.
    void show() {
        create();
        if (!panel_) return;
        if (const auto window = panel_->superview()) window->bringSubviewToFront(panel_.get());
        panel_->viewShow(true, true);
    }

    // Fades the panel with its home: out when a screen covers the home, in when it comes back.
    void fadeTo(double alpha) {
        if (!panel_) return;
        panel_->setCovered(alpha == 0);
        const std::weak_ptr<Panel> weak = panel_;
        sys::Animation::animate(kFadeDuration, [weak, alpha] {
            if (const auto panel = weak.lock()) panel->setAlpha(alpha);
        });
    }

private:
    std::shared_ptr<Panel> panel_;
};
