#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/QYAnimationView.h"

namespace sys {
class Control;
class Label;
}  // namespace sys

// Told which kind of summon was confirmed: the tag of its button.
class CallSelectedViewDelegate {
public:
    virtual ~CallSelectedViewDelegate() = default;
    virtual void callSelectedViewSelected(std::int64_t tag) = 0;
};

// The slide-in panel that confirms the kind of a summon before it is sent: picking an outfit
// (挑一身, tag 101) or asking for a matching outfit (求搭配, tag 102), each once a day, so each
// asks again in an alert first. Its look is the interface file "CallSelectedView"; a downward
// swipe hides it. Nothing in the app shows it today: the summon confirms in its request panel.
class CallSelectedView : public QYAnimationView {
public:
    static constexpr const char* kNibName = "CallSelectedView";
    static constexpr std::int64_t kOutfitTag = 101;
    static constexpr std::int64_t kMatchTag = 102;
    static constexpr const char* kOutfitWarning = "每天只有一次挑一身的机会，可要慎重哦！";
    static constexpr const char* kMatchWarning = "每天只有一次求搭配的机会，可要慎重哦！";

    // The panel of the interface file with `frame`; it slides up to show.
    static std::shared_ptr<CallSelectedView> create(sys::Rect frame);

    using QYAnimationView::QYAnimationView;

    // 101 and 102 ask first; any other tag goes to the delegate at once.
    void buttonSelected(sys::Control& sender);
    // The dimming view shows only while the panel is in place.
    void viewWillApper(bool animated) override;
    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;

    void setDelegate(std::weak_ptr<CallSelectedViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<sys::Label> alphaView() const { return alphaView_.lock(); }
    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    void report(std::int64_t tag);

    std::weak_ptr<CallSelectedViewDelegate> delegate_;
    std::weak_ptr<sys::Label> alphaView_;
    std::weak_ptr<sys::View> displayView_;
};
