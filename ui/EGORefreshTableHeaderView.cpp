/*
 * Runs a pull-down refresh header as a small state machine driven by the owner's scroll events.
 * Scrolling during a drag moves it between normal and armed, and lifting the finger far enough
 * down tells the delegate to refresh and enters loading. It stays there until the owner reports
 * that loading has finished. setState keeps texts and ring in step with the state, while the
 * scroll handlers adjust the list's top inset so that the header stays visible during loading.
 */
#include "ui/EGORefreshTableHeaderView.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "account/SessionSteps.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "ui/DateFormatter.h"

namespace {

constexpr const char* kPullingText = "松开即可刷新...";
constexpr const char* kNormalText = "下拉可以刷新...";
constexpr const char* kLoadingText = "加载中...";

constexpr double kIndicatorSide = 30;
constexpr double kInsetAnimationSeconds = 0.2;
constexpr double kFinishAnimationSeconds = 0.3;

const sys::Color kTextColor = sys::Color::rgb255(197, 197, 197);

std::shared_ptr<sys::Label> makeLine(sys::Rect frame, sys::Font font) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    label->setFont(font);
    label->setTextColor(kTextColor);
    label->setBackgroundColor(sys::Color::clear());
    label->setTextAlignment(sys::TextAlignment::Center);
    return label;
}

std::shared_ptr<sys::ImageView> makeIndicator(double height, const char* imageName) {
    // Placed from the bottom edge, the part that a pull reveals first. The centre picture and the
    // ring share this frame, so they overlap exactly.
    auto view = std::make_shared<sys::ImageView>(
        sys::Rect{25, height - 45, kIndicatorSide, kIndicatorSide});
    view->setContentMode(sys::ContentMode::ScaleAspectFit);
    view->setImage(sys::Image::named(imageName));
    view->setUserInteractionEnabled(false);
    return view;
}

void setTopInset(sys::ScrollView& scrollView, double top) {
    scrollView.setContentInset({top, 0, 0, 0});
}

}  // namespace

// The lines are also placed from the bottom: in a header 100 high, the date line starts at 70 and
// the status line at 52.
EGORefreshTableHeaderView::EGORefreshTableHeaderView(sys::Rect frame) : sys::View(frame) {
    const double height = frame.height();
    const double width = bounds().width();
    setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    setBackgroundColor(sys::Color::whiteColor());

    lastUpdatedLabel_ = makeLine({0, height - 30, width, 20}, sys::Font::system(12));
    addSubview(lastUpdatedLabel_);
    statusLabel_ = makeLine({0, height - 48, width, 20}, sys::Font::boldSystem(13));
    addSubview(statusLabel_);

    addSubview(makeIndicator(height, "LoadingCenter"));
    // Added after the centre picture so that it lies on top; only this view is kept, because only
    // the ring is animated.
    ringView_ = makeIndicator(height, "LoadingCircel");
    addSubview(ringView_);

    // state_ is already normal, but this call fills in the status text. No delegate is set yet, so
    // the date line stays empty until refreshLastUpdatedDate runs again with one.
    setState(kNormal);
}

void EGORefreshTableHeaderView::setState(std::int32_t state) {
    switch (state) {
        case kPulling:
            statusLabel_->setText(kPullingText);
            break;
        case kNormal:
            statusLabel_->setText(kNormalText);
            ringView_->removeAnimation(kRingAnimationKey);
            // Returning to normal asks the delegate for the time again, which is how a finished
            // refresh gets its new date.
            refreshLastUpdatedDate();
            break;
        case kLoading:
            statusLabel_->setText(kLoadingText);
            startRing();
            break;
        default:
            break;
    }
    // Stored last, so a delegate questioned in the normal case still sees the previous state().
    state_ = state;
}

void EGORefreshTableHeaderView::startRing() {
    auto turn = sys::BasicAnimation::withKeyPath("transform.rotation.z");
    turn->setFromValue(sys::AnimationValue(0.0));
    turn->setToValue(sys::AnimationValue(2 * std::numbers::pi));
    turn->setDuration(1);
    // In effect endless: the ring turns until the normal state removes the animation by its key.
    turn->setRepeatCount(std::numeric_limits<float>::max());
    // Constant speed lets one turn run into the next without a visible pause.
    turn->setTimingFunction(sys::MediaTimingFunction::Linear);
    ringView_->addAnimation(turn, kRingAnimationKey);
}

void EGORefreshTableHeaderView::refreshLastUpdatedDate() {
    const auto delegate = this->delegate();
    const std::optional<sys::Date> date =
        delegate ? delegate->egoRefreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    if (!date) {
        lastUpdatedLabel_->setText({});
        return;
    }
    // Built on each call, so it follows the current device zone and locale. The fixed AM and PM
    // texts replace the locale's, giving for example "11/15/2023 06:13:AM".
    DateFormatter formatter("MM/dd/yyyy hh:mm:a");
    formatter.setAMSymbol("AM");
    formatter.setPMSymbol("PM");
    lastUpdatedLabel_->setText("上次更新: " + formatter.stringFromDate(*date));
    auto& defaults = sys::UserDefaults::standard();
    // The whole line is saved, prefix included, not just the date.
    defaults.setString(lastUpdatedLabel_->text(), kLastRefreshKey);
    defaults.synchronize();
}

bool EGORefreshTableHeaderView::delegateIsLoading() {
    const auto delegate = this->delegate();
    // Without a delegate the answer is not loading.
    return delegate && delegate->egoRefreshTableHeaderDataSourceIsLoading(*this);
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDidScroll(sys::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (state_ == kLoading) {
        // The inset follows the offset within 0 to 60: an offset of -80 gives 60, -30 gives 30 and
        // 20 gives 0. The header can thus scroll away with the list while loading.
        setTopInset(scrollView, std::clamp(-y, 0.0, kLoadingInset));
        return;
    }
    // Outside loading, only a finger on the list may arm or disarm the header; coasting does not.
    if (!scrollView.isDragging()) return;

    const bool loading = delegateIsLoading();
    // Pulling to -70 arms the header and easing back to -50 disarms it. At exactly -65 neither
    // branch applies, so the state stays as it is.
    if (state_ == kPulling && y > -kTriggerDistance && y < 0 && !loading) {
        setState(kNormal);
    } else if (state_ == kNormal && y < -kTriggerDistance && !loading) {
        setState(kPulling);
    }
    // Clears an inset left from loading once the user drags again.
    if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDidEndDragging(sys::ScrollView& scrollView) {
    const bool loading = delegateIsLoading();
    // The decision rests on the offset, not on state_: letting go at exactly -65 still triggers,
    // while -64 does not.
    if (scrollView.contentOffset().y > -kTriggerDistance || loading) return;

    if (const auto delegate = this->delegate()) {
        delegate->egoRefreshTableHeaderDidTriggerRefresh(*this);
    }
    setState(kLoading);
    // Animating the inset lets the list glide to its resting place below the header.
    sys::Animation::animate(kInsetAnimationSeconds,
                            [&scrollView] { setTopInset(scrollView, kLoadingInset); });
}

void EGORefreshTableHeaderView::egoRefreshScrollViewDataSourceDidFinishedLoading(
    sys::ScrollView* scrollView) {
    if (!scrollView) return;
    // The reset runs later, when the list may be gone; a weak pointer neither keeps it alive nor
    // leaves a dangling one.
    const std::weak_ptr<sys::View> weakScrollView = scrollView->weak_from_this();
    sys::Animation::animate(kFinishAnimationSeconds, [weakScrollView] {
        // The reset runs on the next turn of the run loop, outside this animation.
        postInSession([weakScrollView] {
            // The cast is valid because the pointer was taken from a ScrollView.
            if (auto view = std::static_pointer_cast<sys::ScrollView>(weakScrollView.lock())) {
                view->setContentInset({});
            }
        });
    });
    // This does not wait for the inset reset. Leaving the loading state also stops the scroll
    // handler from putting the loading inset back.
    setState(kNormal);
}
