#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
class ScrollView;
}  // namespace sys

class EGORefreshTableHeaderView;

// The list screen behind a pull-down header.
class EGORefreshTableHeaderDelegate {
public:
    virtual ~EGORefreshTableHeaderDelegate() = default;

    // The user let go far enough down: start a refresh.
    virtual void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) = 0;
    // True while the delegate is loading: the header neither arms nor triggers.
    virtual bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView& view) = 0;
    // The time of the last update; none: the delegate does not answer, the line stays empty.
    virtual std::optional<sys::Date> egoRefreshTableHeaderDataSourceLastUpdated(
        EGORefreshTableHeaderView& view) {
        (void)view;
        return std::nullopt;
    }
};

// The pull-down refresh control of the list screens. It sits directly above a list's content
// (its bottom edge on the content's top), follows the owner's scroll events, arms itself when
// the content is pulled 65 points down, asks its delegate to refresh when the finger lifts
// there, holds the content 60 points down while loading, and shows when the list was last
// refreshed. Its indicator is a fixed centre picture under a ring that turns while loading.
class EGORefreshTableHeaderView : public sys::View {
public:
    // The states: armed (letting go refreshes), normal, loading.
    static constexpr std::int32_t kPulling = 0;
    static constexpr std::int32_t kNormal = 1;
    static constexpr std::int32_t kLoading = 2;

    // How far the content is pulled down before the header arms.
    static constexpr double kTriggerDistance = 65;
    // The top inset that holds the header in view while loading.
    static constexpr double kLoadingInset = 60;
    static constexpr const char* kRingAnimationKey = "circle";
    // The user-defaults key of the last-updated line's text.
    static constexpr const char* kLastRefreshKey = "EGORefreshTableView_LastRefresh";

    explicit EGORefreshTableHeaderView(sys::Rect frame);

    std::int32_t state() const { return state_; }
    // Texts, ring and last-updated line of the state; any other value is only stored.
    void setState(std::int32_t state);
    // "上次更新: <date>" when the delegate answers the last-updated question, else "".
    void refreshLastUpdatedDate();

    // The owner forwards its scroll view's events.
    void egoRefreshScrollViewDidScroll(sys::ScrollView& scrollView);
    void egoRefreshScrollViewDidEndDragging(sys::ScrollView& scrollView);
    // The owner's loading has finished: back to normal, the inset given back on the next turn
    // of the run loop. Nothing at all for a missing scroll view.
    void egoRefreshScrollViewDataSourceDidFinishedLoading(sys::ScrollView* scrollView);

    std::shared_ptr<EGORefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EGORefreshTableHeaderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Stored for the owner; the header does not read it.
    sys::EdgeInsets originalInset() const { return originalInset_; }
    void setOriginalInset(sys::EdgeInsets inset) { originalInset_ = inset; }

    const std::shared_ptr<sys::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<sys::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<sys::ImageView>& ringView() const { return ringView_; }

private:
    bool delegateIsLoading();
    void startRing();

    std::int32_t state_ = kNormal;
    std::shared_ptr<sys::Label> lastUpdatedLabel_;
    std::shared_ptr<sys::Label> statusLabel_;
    std::shared_ptr<sys::ImageView> ringView_;
    std::weak_ptr<EGORefreshTableHeaderDelegate> delegate_;
    sys::EdgeInsets originalInset_;
};
