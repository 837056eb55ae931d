/*
 * Holds what a screen contributes to the navigation bar and reports changes through one handler.
 * The setters store the new value and then call notifyChange; bar button items get the same
 * handler, so a change inside one of them reaches the bar directly. Without a handler, changes are
 * stored silently.
 */
#include "platform/uikit/NavigationItem.h"

namespace sys {

NavigationItem::NavigationItem(std::string title) : title_(std::move(title)) {}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    notifyChange();
}

void NavigationItem::setTitleView(ViewPtr view) {
    titleView_ = std::move(view);
    notifyChange();
}

void NavigationItem::setLeftBarButtonItems(Items items, bool animated) {
    (void)animated;
    replaceItems(left_, std::move(items));
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem::Ptr item, bool animated) {
    setLeftBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
}

void NavigationItem::setRightBarButtonItems(Items items, bool animated) {
    (void)animated;
    replaceItems(right_, std::move(items));
}

void NavigationItem::setRightBarButtonItem(BarButtonItem::Ptr item, bool animated) {
    setRightBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
}

void NavigationItem::setBackBarButtonItem(BarButtonItem::Ptr item) {
    back_ = std::move(item);
    // Hands over the current handler, which may be empty; setChangeHandler passes on a later one.
    if (back_) back_->setChangeHandler(changed_);
    notifyChange();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
    (void)animated;
    hidesBackButton_ = hides;
    notifyChange();
}

void NavigationItem::setChangeHandler(std::function<void()> handler) {
    changed_ = std::move(handler);
    // Items set before the handler arrived are given it now, so the order of the two calls does
    // not matter.
    watch(left_);
    watch(right_);
    if (back_) back_->setChangeHandler(changed_);
}

void NavigationItem::replaceItems(Items& side, Items items) {
    // Nulls must go before watch, which dereferences each item.
    std::erase(items, nullptr);
    side = std::move(items);
    watch(side);
    notifyChange();
}

void NavigationItem::watch(const Items& items) {
    for (const auto& item : items) item->setChangeHandler(changed_);
}

void NavigationItem::notifyChange() {
    if (changed_) {
        // The handler may rebuild the bar, which may set a new handler on this item.
        const auto handler = changed_;
        handler();
    }
}

}  // namespace sys
