#pragma once

#include <memory>
#include <vector>

#include "ui/BaseView.h"

namespace sys {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace sys

// Told when the round floating button is tapped.
class CallViewDelegate {
public:
    virtual ~CallViewDelegate() = default;
    virtual void callViewClicked() = 0;
};

// The round floating button of both roles (the man's summon button, the goddess's call button
// and her auto-grab switch): a ring that turns without end, a round centre image, a count
// badge above the button and a spinner. It keeps no state of its own beyond its look: its
// owner chooses the images, the speed, when the ring turns and what the badge says.
// Made with sys::View::make.
class CallView : public BaseView {
public:
    // One turn of the ring when animationDuration is 0 or less.
    static constexpr double kDefaultTurnSeconds = 2;
    static constexpr double kProfileSize = 37;
    static constexpr double kBadgeSize = 20;
    // How far the badge's centre stands above the centre of the view.
    static constexpr double kBadgeRise = 55;
    static constexpr const char* kRotationKey = "circle";

    // The four parts, centred on the view's centre as it stands now in its superview's
    // coordinates (owners make the view at the origin and move it afterwards), but the badge:
    // its centre stands kBadgeRise points above that point, over the button.
    explicit CallView(sys::Rect frame);
    ~CallView() override;

    // Sets the ring turning, unless it turns already (a new speed waits for the next start).
    void transformAnimationStart();
    // Removes every animation of the ring.
    void transformAnimationStop();
    // Freezes every animation of `layer` where it stands, and lets it go on from there.
    void pauseLayer(sys::View& layer);
    void resumeLayer(sys::View& layer);
    void startActivity();
    void stopActivity();
    // "APPENTERBACKGROUND": the ring counts as stopped, so the next start installs it again.
    void appEnterBackground();

    // A touch that began on the button and ends anywhere is a tap, unless the spinner runs.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::ImageView>& circleView() const { return circleView_; }
    const std::shared_ptr<sys::ImageView>& profileView() const { return profileView_; }
    const std::shared_ptr<sys::Label>& goddessNumber() const { return goddessNumber_; }
    const std::shared_ptr<sys::ActivityIndicatorView>& activityView() const {
        return activityView_;
    }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    bool isRuning() const { return isRuning_; }
    bool activitying() const { return activitying_; }
    void setDelegate(std::weak_ptr<CallViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void initializeView() override;
    // Observes "APPENTERBACKGROUND".
    void initializeData() override;

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::ImageView> circleView_;
    std::shared_ptr<sys::ImageView> profileView_;
    std::shared_ptr<sys::Label> goddessNumber_;
    std::shared_ptr<sys::ActivityIndicatorView> activityView_;
    double animationDuration_ = 0;
    bool isRuning_ = false;
    bool activitying_ = false;
    std::weak_ptr<CallViewDelegate> delegate_;
};
