#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class Button;
class Control;
class Label;
class NavigationController;
}  // namespace sys

// Marks the fitting-room tab of the role bars as having something new.
inline constexpr const char* NOTI_DRESSROOM_NEW = "NOTI_DRESSROOM_NEW";

// The tabs of a role bar, in order.
enum HomeTabIndex : std::int64_t {
    HomeTabIndexHome = 0,
    HomeTabIndexRankList = 1,
    HomeTabIndexDressRoom = 2,
    HomeTabIndexMessage = 3,
};

// The bar of four tab buttons laid over the bottom of the window while a role home is
// installed. All screens of a role live on the application delegate's one root navigation
// stack: a tab switch pops that stack back to the tab's screen or pushes a new one. The base has
// no tabs; the role bars name their four tab screens.
class HomeManagerView : public sys::View {
public:
    static constexpr double kBarHeight = 57;
    static constexpr double kItemSize = 45;
    static constexpr std::int64_t kFirstItemTag = 100;
    // The red dot's tag once a tab switch has cleared it.
    static constexpr std::int64_t kClearedDotTag = std::numeric_limits<std::int64_t>::max();

    // Full screen width, kBarHeight high, at the origin.
    HomeManagerView();
    ~HomeManagerView() override;

    // The class names of the four tab screens in tab order; none in the base.
    virtual std::vector<std::string> subViewControllerNames() const { return {}; }

    // The bar of the signed-in user's role (gender 1 the men's, 0 the goddesses'); none for
    // any other gender.
    static std::shared_ptr<HomeManagerView> forCurrentRole();

    // The bar's own height; the shell places the bar at the bottom of the window with it.
    double managerViewHeight() const { return frame().height(); }
    // The selected icon on that tab, normal icons on the others (all normal out of range).
    void refreshIconAtIndex(std::int64_t index);
    // What a tap on that tab does.
    void pushControllerToIndex(std::int64_t index);
    // The tab buttons' action.
    void onClickItem(sys::Control& button);
    void onClickItemAtIndex(std::int64_t index);
    // Puts the one red dot on that tab's button; nothing out of range.
    void showNewMessageAtIndex(std::uint64_t index);

    // Shows the unread count on the messages tab: above 0 the count button (over the messages
    // tab button, with the count as decimal text) replaces the plain one; otherwise the plain
    // one shows.
    void refreshNewNum(std::int64_t count);
    std::int64_t newMsgNum() const { return newMsgNum_; }
    // The unread-count or sign-in notification arrived: signed in, the unread total goes on the
    // messages tab and on the application icon's badge; signed out the bar keeps its count.
    virtual void refreshMsgCount();

    // The four tab buttons (tags 100 to 103) in tab order.
    const std::vector<std::shared_ptr<sys::Button>>& itemArray() const { return itemArray_; }
    const std::shared_ptr<sys::Label>& redCircle() const { return redCircle_; }
    // The messages button that carries the count (tag 104), and its text.
    const std::shared_ptr<sys::Button>& msgButton() const { return msgButton_; }
    const std::shared_ptr<sys::Label>& msgCountLabel() const { return msgCountLabel_; }

protected:
    // Starts observing the bar's notifications; run once the bar is owned by a shared pointer.
    void initializeData();
    // Calls `handler` on the main run loop each time `name` is posted, from any thread.
    void observeOnMain(const char* name, void (HomeManagerView::*handler)());
    // NOTI_DRESSROOM_NEW arrived.
    virtual void refreshDressroom() {}
    // The app became active (also right after a role home was installed).
    virtual void refreshAllMessage() {}

private:
    void createSubView();
    static std::shared_ptr<sys::NavigationController> rootNavigator();

    std::vector<std::shared_ptr<sys::Button>> itemArray_;
    std::shared_ptr<sys::Button> msgButton_;
    std::shared_ptr<sys::Label> msgCountLabel_;
    std::shared_ptr<sys::Label> redCircle_;
    std::int64_t newMsgNum_ = 0;
};
