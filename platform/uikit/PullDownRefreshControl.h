#pragma once

#include <memory>

#include "platform/uikit/ScrollView.h"

namespace sys {

class PullDownRefreshControl;

class PullDownRefreshControlDelegate {
public:
    virtual ~PullDownRefreshControlDelegate() = default;
    // The user let go with the content pulled past the trigger distance. The control shows its
    // refreshing state until it is told endRefreshing().
    virtual void pullDownRefreshControlDidStartRefreshing(PullDownRefreshControl& control) = 0;
};

// The pull-down control that loads older messages above a chat's rows. Added to a scroll view
// (it sits just above the content, as wide as the view), it is fed its scroll view's events by
// the owner, who forwards them from its scroll view delegate. Letting go with the content
// pulled down by at least triggerDistance() past its resting top starts refreshing: the top
// inset grows by the control's height and the delegate is told. endRefreshing() gives the
// inset back and lets the content spring back.
class PullDownRefreshControl : public View {
public:
    static constexpr double kHeight = 44;

    PullDownRefreshControl();

    std::shared_ptr<PullDownRefreshControlDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PullDownRefreshControlDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The scroll view's top inset while the control is idle.
    double upInset() const { return upInset_; }
    void setUpInset(double inset) { upInset_ = inset; }
    // Hidden while the content springs back after refreshing, until the next pull.
    bool vanishesWhenSpringingBack() const { return vanishes_; }
    void setVanishesWhenSpringingBack(bool on) { vanishes_ = on; }
    // Drawing settings, kept for a renderer.
    Color bodyColor() const { return bodyColor_; }
    void setBodyColor(Color color) { bodyColor_ = color; }
    Color skinColor() const { return skinColor_; }
    void setSkinColor(Color color) { skinColor_ = color; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }
    double shadowBlur() const { return shadowBlur_; }
    void setShadowBlur(double blur) { shadowBlur_ = blur; }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color color) { shadowColor_ = color; }

    double triggerDistance() const { return kHeight; }
    // Whether letting go now would start refreshing.
    bool isArmed() const { return armed_; }
    bool isRefreshing() const { return refreshing_; }

    // The owner's scroll view delegate forwards these.
    void scrollViewDidScroll();
    void scrollViewDidEndDragging();
    void endRefreshing();

    void didMoveToSuperview() override;

private:
    std::shared_ptr<ScrollView> scrollView() const;
    double pullDistance(const ScrollView& scrollView) const;

    std::weak_ptr<PullDownRefreshControlDelegate> delegate_;
    double upInset_ = 0;
    bool vanishes_ = false;
    Color bodyColor_ = Color::rgb255(197, 197, 197);
    Color skinColor_ = Color::rgb255(197, 197, 197);
    double lineWidth_ = 1;
    double shadowBlur_ = 2;
    Color shadowColor_ = Color::rgb255(128, 128, 128);
    bool armed_ = false;
    bool refreshing_ = false;
};

}  // namespace sys
