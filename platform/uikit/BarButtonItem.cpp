/*
 * Stores what a bar button shows and does, and tells the bar that shows it about changes through
 * one handler. A setter here stores the value first and then notifies, so the handler already
 * reads the new state. A tap ends in sendAction, which runs the action stored at that moment.
 */
#include "platform/uikit/BarButtonItem.h"

#include "platform/foundation/TestReset.h"

namespace sys {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ViewPtr customView) : customView_(std::move(customView)) {}

BarButtonItem::Ptr BarButtonItem::fixedSpace(double width) {
    auto item = std::make_shared<BarButtonItem>();
    item->kind_ = Kind::FixedSpace;
    // Written directly, as a new item has no handler to notify.
    item->width_ = width;
    return item;
}

BarButtonItem::Ptr BarButtonItem::flexibleSpace() {
    auto item = std::make_shared<BarButtonItem>();
    item->kind_ = Kind::FlexibleSpace;
    return item;
}

BarButtonItemAppearance& BarButtonItem::appearance() {
    static BarButtonItemAppearance shared;
    // Registers the reset once, on first use. The lambda runs later, when both statics are ready,
    // so its own call to appearance() does not register again.
    static const bool registered =
        (TestReset::add([] { BarButtonItem::resetAppearanceForTesting(); }), true);
    (void)registered;
    return shared;
}

void BarButtonItem::resetAppearanceForTesting() {
    appearance() = {};
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    notifyChange();
}

void BarButtonItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    notifyChange();
}

void BarButtonItem::setCustomView(ViewPtr view) {
    customView_ = std::move(view);
    notifyChange();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    notifyChange();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    notifyChange();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    notifyChange();
}

void BarButtonItem::sendAction() {
    // A disabled item or one without an action ignores the tap.
    if (!enabled_ || !action_) return;
    // The action may replace itself (or the item's bar) while it runs.
    const Action action = action_;
    action(*this);
}

}  // namespace sys
