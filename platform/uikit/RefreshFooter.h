#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/ScrollView.h"

namespace sys {

class ActivityIndicatorView;
class Label;

// The load-more control at the bottom of a scroll view. Installed with a callback, it sits
// below the content (at the bottom of the view when the content is shorter); a drag that pulls
// it fully into view arms it, and letting go then starts refreshing: the footer stays in view
// (the bottom inset grows by its height) and the callback runs, once. Nothing more starts
// until endRefreshing(). A footer told there is no more data ignores pulls until reset.
class RefreshFooter : public View, public ScrollViewObserver {
public:
    enum class State { Idle, Pulling, Refreshing, NoMoreData };
    using Callback = std::function<void()>;

    static constexpr double kHeight = 44;

    // Installs a footer on `scrollView`; when one is there already, only its callback changes.
    static std::shared_ptr<RefreshFooter> install(ScrollView& scrollView, Callback callback);
    static std::shared_ptr<RefreshFooter> installedOn(const ScrollView& scrollView);
    // Takes the footer off (ending its refreshing state without a callback).
    static void remove(ScrollView& scrollView);

    RefreshFooter();

    State state() const { return state_; }
    bool isRefreshing() const { return state_ == State::Refreshing; }
    // What a pull does, started by code: nothing while refreshing or without more data.
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    const std::shared_ptr<Label>& stateLabel() const { return label_; }
    const std::shared_ptr<ActivityIndicatorView>& indicator() const { return indicator_; }

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewContentSizeDidChange(ScrollView& scrollView) override;

private:
    std::shared_ptr<ScrollView> scrollView() const;
    // Where the footer's top sits: the content's end, or the view's when that is lower.
    double contentBottom(const ScrollView& scrollView) const;
    void place(ScrollView& scrollView);
    void setState(State state);

    Callback callback_;
    State state_ = State::Idle;
    // What this footer added to the scroll view's bottom inset while refreshing.
    double insetAdded_ = 0;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> indicator_;
};

}  // namespace sys
