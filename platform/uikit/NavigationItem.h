#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Object.h"
#include "platform/uikit/View.h"

namespace sys {

// What a screen shows in the navigation bar while it is on top: a title or a title view, bar
// button items on the left and on the right, and the back item that the next screen shows.
class NavigationItem : public Object {
public:
    using Items = std::vector<BarButtonItem::Ptr>;

    explicit NavigationItem(std::string title = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // Shown instead of the title when set.
    ViewPtr titleView() const { return titleView_; }
    void setTitleView(ViewPtr view);

    // Left items from the edge inwards; right items from the edge inwards.
    const Items& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(Items items, bool animated = false);
    BarButtonItem::Ptr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    // A null item clears the side.
    void setLeftBarButtonItem(BarButtonItem::Ptr item, bool animated = false);
    const Items& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(Items items, bool animated = false);
    BarButtonItem::Ptr rightBarButtonItem() const {
        return right_.empty() ? nullptr : right_.front();
    }
    void setRightBarButtonItem(BarButtonItem::Ptr item, bool animated = false);

    // What the back button shows while the next screen is on top (default: this title).
    BarButtonItem::Ptr backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItem::Ptr item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar that shows the item hears of its changes and of its items' changes.
    void setChangeHandler(std::function<void()> handler);

private:
    void notifyChange();
    void watch(const Items& items);
    // Sets one side's items (nulls dropped) and watches them.
    void replaceItems(Items& side, Items items);

    std::string title_;
    ViewPtr titleView_;
    Items left_;
    Items right_;
    BarButtonItem::Ptr back_;
    bool hidesBackButton_ = false;
    std::function<void()> changed_;
};

}  // namespace sys
