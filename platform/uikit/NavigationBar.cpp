/*
 * Turns a stack of navigation items into the bar's subviews, places them and steers touches to
 * them. Every change of the stack goes through setItems(), which hands over the change handlers
 * and calls rebuild(); that throws the old views away, makes new ones for the top item and lays
 * them out at once. leftViews_ and rightViews_ run parallel to the top item's lists, with null for
 * spaces, and both layout and rebuilding rely on that. Look values are resolved when read: the
 * bar's own value first, then the shared appearance, then a default.
 */
#include "platform/uikit/NavigationBar.h"

#include <algorithm>

#include "platform/foundation/TestReset.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

namespace sys {

namespace {

// The divisor must be a floating-point number: 122 / 255.0 is about 0.478, while 122 / 255 would
// be 0.
const Color kSystemTint = Color::rgba(0, 122 / 255.0, 1);

}  // namespace

NavigationBar::NavigationBar() : NavigationBar(Rect{0, 20, 320, kHeight}) {}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

NavigationBarAppearance& NavigationBar::appearance() {
    static NavigationBarAppearance shared;
    // A static is initialised once, so the reset hook is added on the first call only, however
    // often the appearance is read.
    static const bool registered =
        (TestReset::add([] { NavigationBar::resetAppearanceForTesting(); }), true);
    (void)registered;
    return shared;
}

void NavigationBar::resetAppearanceForTesting() {
    // Assigns in place, so references handed out by appearance() stay valid. Bars that exist
    // already keep their views until their next rebuild.
    appearance() = {};
}

// ---- Items

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
    (void)animated;
    // Dropping nulls here lets the rest of the class use items without checking them.
    std::erase(items, nullptr);
    // An item that leaves the bar must not rebuild it later. Items that stay get their handler
    // back in itemsChanged().
    for (const auto& old : items_) old->setChangeHandler({});
    items_ = std::move(items);
    itemsChanged();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
    if (!item) return;
    // Works on a copy because setItems() still needs the old list in items_ to detach its
    // handlers.
    auto items = items_;
    items.push_back(std::move(item));
    setItems(std::move(items), animated);
}

// Null for an empty bar. The last item can be popped too, which leaves the bar without views.
std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
    if (items_.empty()) return nullptr;
    auto items = items_;
    auto popped = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    return popped;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // The size is unsigned, so with fewer than two items the subtraction would wrap round.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::itemsChanged() {
    // Only the top item and the one below it (its title is the back button's) show.
    std::weak_ptr<View> weak = weak_from_this();
    // The bar owns its items and they own this handler, so a strong pointer would form a cycle. An
    // item that outlives the bar finds the weak pointer empty and does nothing.
    auto handler = [weak] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->rebuild();
    };
    // With items A, B and C, changes to B or C rebuild the bar, while A is left without a handler.
    for (const auto& item : items_) item->setChangeHandler({});
    if (auto top = topItem()) top->setChangeHandler(handler);
    if (auto back = backItem()) back->setChangeHandler(handler);
    rebuild();
}

// ---- Look

bool NavigationBar::isTranslucent() const {
    return translucent_.value_or(appearance().translucent.value_or(true));
}

void NavigationBar::setTranslucent(bool translucent) {
    // No rebuild: translucency, bar tint and background image play no part in the views rebuild()
    // makes, unlike the button tint and the title attributes.
    translucent_ = translucent;
}

std::optional<Color> NavigationBar::barTintColor() const {
    return barTintColor_ ? barTintColor_ : appearance().barTintColor;
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = color;
}

Color NavigationBar::tintColor() const {
    return tintColor_.value_or(appearance().tintColor.value_or(kSystemTint));
}

void NavigationBar::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    rebuild();
}

ImagePtr NavigationBar::backgroundImage() const {
    return backgroundImage_ ? backgroundImage_ : appearance().backgroundImage;
}

void NavigationBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
}

TextAttributes NavigationBar::titleTextAttributes() const {
    // The bar's attributes replace the shared ones as a whole. If the bar sets only a font, the
    // title turns black even when the appearance names a colour.
    return titleTextAttributes_.value_or(appearance().titleTextAttributes);
}

void NavigationBar::setTitleTextAttributes(TextAttributes attributes) {
    titleTextAttributes_ = std::move(attributes);
    rebuild();
}

// ---- Views

ViewPtr NavigationBar::viewFor(const BarButtonItem::Ptr& item) {
    if (item->isFixedSpace() || item->isFlexibleSpace()) return nullptr;
    // A custom view is used as it is: the item's tint, title, enabled state and action are not
    // applied to it.
    if (auto custom = item->customView()) return custom;
    auto button = Button::withType(ButtonType::Custom);
    // The nearest setting wins: the item's tint, then the one shared by bar items, then the bar's.
    const Color tint =
        item->tintColor().value_or(BarButtonItem::appearance().tintColor.value_or(tintColor()));
    if (item->image()) button->setImage(item->image());
    if (!item->title().empty()) {
        button->setTitle(item->title());
        button->titleLabel()->setFont(
            item->style() == BarButtonItemStyle::Done ? Font::boldSystem(17) : Font::system(17));
    }
    button->setTitleColor(tint);
    button->setEnabled(item->isEnabled());
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addAction(ControlEvent::TouchUpInside, [weakItem](Control&) {
        if (auto target = weakItem.lock()) target->sendAction();
    });
    // Comes after the image, title and font, since the size depends on them.
    button->sizeToFit();
    return button;
}

void NavigationBar::rebuild() {
    // Walks a copy, because removing a view changes subviews(). Every subview goes, including one
    // added from outside.
    for (const ViewPtr& shown : std::vector<ViewPtr>(subviews())) shown->removeFromSuperview();
    backButton_.reset();
    titleShown_.reset();
    leftViews_.clear();
    rightViews_.clear();
    const auto top = topItem();
    if (!top) return;

    const auto back = backItem();
    if (back && !top->hidesBackButton() && top->leftBarButtonItems().empty()) {
        // A back item of the screen below gives its title only (never its custom view); without
        // one the screen's title shows, or "Back" when it has none.
        const auto backBarItem = back->backBarButtonItem();
        std::string title = backBarItem ? backBarItem->title() : back->title();
        // An empty title from a back item is kept and leaves the arrow alone.
        if (title.empty() && !backBarItem) title = "Back";
        backButton_ = Button::withType(ButtonType::System);
        backButton_->setTitle(title);
        backButton_->setTitleColor(BarButtonItem::appearance().tintColor.value_or(tintColor()));
        // Insets run top, left, bottom, right, so the adjustment's y pushes the title down and its
        // x pushes it right.
        backButton_->setTitleEdgeInsets(
            {BarButtonItem::appearance().backButtonTitlePositionAdjustment.y,
             BarButtonItem::appearance().backButtonTitlePositionAdjustment.x, 0, 0});
        std::weak_ptr<View> weak = weak_from_this();
        backButton_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
            auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
            if (!self || !self->backAction_) return;
            // The action may pop an item, which rebuilds the bar and drops this button, or may set
            // another back action. The copy keeps the running function alive, and `self` does the
            // same for the bar.
            const auto action = self->backAction_;
            action();
        });
        // The arrow takes the button's left part; a title moved by the appearance (out of
        // sight, to leave the arrow alone) stays clipped to the button.
        backButton_->setContentEdgeInsets({0, kBackIndicatorWidth, 0, 0});
        backButton_->setClipsToBounds(true);
        backButton_->sizeToFit();
        addSubview(backButton_);
    }
    for (const auto& item : top->leftBarButtonItems()) {
        // Null is stored for a space as well, so that index i means the same item in both lists.
        leftViews_.push_back(viewFor(item));
        if (leftViews_.back()) addSubview(leftViews_.back());
    }
    for (const auto& item : top->rightBarButtonItems()) {
        rightViews_.push_back(viewFor(item));
        if (rightViews_.back()) addSubview(rightViews_.back());
    }
    if (auto titleView = top->titleView()) {
        titleShown_ = titleView;
    } else {
        auto label = std::make_shared<Label>();
        const TextAttributes attributes = titleTextAttributes();
        label->setFont(attributes.font.value_or(Font::boldSystem(17)));
        label->setTextColor(attributes.foregroundColor.value_or(Color::black()));
        label->setTextAlignment(TextAlignment::Center);
        label->setText(top->title());
        label->sizeToFit();
        titleShown_ = label;
    }
    addSubview(titleShown_);
    // Read before layout narrows the frame. Later layouts start from this width, so the title can
    // widen again when there is more room.
    titleWidth_ = titleShown_->frame().width();
    setNeedsLayout();
    layoutIfNeeded();
}

// Starting at 16, a fixed space of -8 moves x to 8; a 44-point view then sits at 8 and the answer
// is 60, which includes the spacing after the view. A fixed space adds no spacing of its own, and
// a flexible one takes no room.
double NavigationBar::placeFromLeft(const std::vector<BarButtonItem::Ptr>& items,
                                    const std::vector<ViewPtr>& views, double x) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isFixedSpace()) {
            x += items[i]->width();
            continue;
        }
        const ViewPtr& view = views[i];
        if (!view) continue;
        const Rect f = view->frame();
        view->setFrame({x, (kHeight - f.height()) / 2, f.width(), f.height()});
        x += f.width() + kItemSpacing;
    }
    return x;
}

// The first item is the outermost. In a 320-point bar x starts at 304; a space of -8 moves it to
// 312, a 44-point view lands at 268, and the answer is 260.
double NavigationBar::placeFromRight(const std::vector<BarButtonItem::Ptr>& items,
                                     const std::vector<ViewPtr>& views, double x) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isFixedSpace()) {
            x -= items[i]->width();
            continue;
        }
        const ViewPtr& view = views[i];
        if (!view) continue;
        const Rect f = view->frame();
        x -= f.width();
        view->setFrame({x, (kHeight - f.height()) / 2, f.width(), f.height()});
        x -= kItemSpacing;
    }
    return x;
}

// ---- Touches

Rect NavigationBar::touchTarget(const View& view) const {
    const Rect frame = view.frame();
    const double barWidth = bounds().width();
    // Capping at the bar's width keeps the upper bound of the clamp below from going negative. A
    // 12-point view at x 8 has its middle at 14; 44 points around it would start at -8, so the
    // target moves to 0..44.
    const double width = std::min(std::max(frame.width(), kMinimumTouchWidth), barWidth);
    const double x = std::clamp(frame.midX() - width / 2, 0.0, barWidth - width);
    return {x, 0, width, std::max(bounds().height(), kHeight)};
}

ViewPtr NavigationBar::itemViewReaching(Point p) const {
    std::vector<ViewPtr> candidates = leftViews_;
    candidates.insert(candidates.end(), rightViews_.begin(), rightViews_.end());
    if (backButton_) candidates.push_back(backButton_);
    ViewPtr nearest;
    double nearestDistance = 0;
    for (const ViewPtr& view : candidates) {
        // Views that take no touches are passed over, so they cannot win over a usable neighbour.
        if (!view || view->isHidden() || view->alpha() < 0.01 ||
            !view->isUserInteractionEnabled() || !touchTarget(*view).contains(p))
            continue;
        const Rect frame = view->frame();
        // Horizontal distance only, 0 within the view's own width. Targets overlap: with views at
        // 8..20 and 28..72, x 22 lies in both, and the first wins with 2 points against 6. On a
        // tie the earlier candidate stays.
        const double distance = std::max({frame.minX() - p.x, p.x - frame.maxX(), 0.0});
        if (!nearest || distance < nearestDistance) {
            nearest = view;
            nearestDistance = distance;
        }
    }
    return nearest;
}

ViewPtr NavigationBar::hitTest(Point p) {
    ViewPtr hit = View::hitTest(p);
    // Also returns a null hit, so a point the base class rejects never reaches an item.
    if (hit.get() != this) return hit;
    const ViewPtr item = itemViewReaching(p);
    if (!item) return hit;
    // The finger counts as on the item's nearest point (half a point inside, clear of the
    // edges' rounding): a container item hands the touch to its own control there.
    const Rect frame = item->frame();
    const auto inside = [](double v, double low, double high) {
        // Half the extent caps the margin for views under one point, keeping the clamp's bounds in
        // order. For a frame of 8..20, a touch at 22 becomes 19.5.
        const double margin = std::min(0.5, (high - low) / 2);
        return std::clamp(v, low + margin, high - margin);
    };
    const Point onItem{inside(p.x, frame.minX(), frame.maxX()),
                       inside(p.y, frame.minY(), frame.maxY())};
    ViewPtr inItem = item->hitTest(item->convertPointFrom(onItem, this));
    // When the item declines the touch, the bar itself keeps it.
    return inItem ? inItem : hit;
}

void NavigationBar::layoutSubviews() {
    const auto top = topItem();
    if (!top) return;
    const double width = bounds().width();
    // The right side comes first because the title's room depends on it, and shortening the back
    // title does not move it.
    const double right =
        placeFromRight(top->rightBarButtonItems(), rightViews_, width - kEdgeMargin);
    // Can run again: it starts from the edge each time, so a resized back button moves everything
    // after it.
    const auto placeLeft = [&] {
        double left = kEdgeMargin;
        if (backButton_) {
            // The arrow alone has no height of its own: the button spans the bar.
            const Rect f = backButton_->frame();
            const double height = std::max(f.height(), kHeight);
            backButton_->setFrame({left, (kHeight - height) / 2, f.width(), height});
            left += f.width() + kItemSpacing;
        }
        return placeFromLeft(top->leftBarButtonItems(), leftViews_, left);
    };
    const auto titleRoom = [&](double left) {
        // A centred title loses the wider side's share on both sides. In a 320-point bar, left 100
        // and right 304 allow 320 - 200 = 120, not the 204 between them. Never below zero when the
        // items meet.
        return std::max(0.0, std::min(width - 2 * left, width - 2 * (width - right)));
    };
    double left = placeLeft();
    // As the system bar does: a back title that would narrow the screen's title gives way to
    // "Back", then to the arrow alone.
    for (const char* shorter : {"Back", ""}) {
        // Tested before each shortening, so a title that fits leaves the back button as it is.
        if (!backButton_ || !titleShown_ || titleRoom(left) >= titleWidth_) break;
        if (backButton_->currentTitle().empty()) break;
        // The shorter title stays on this button until rebuild() makes a new one.
        backButton_->setTitle(shorter);
        backButton_->sizeToFit();
        left = placeLeft();
    }
    if (!titleShown_) return;
    // Centred on the bar, narrowed to the room between the items.
    const Rect f = titleShown_->frame();
    // With 200 points of room in a 320-point bar, a 250-point title is cut to 200 and starts at
    // 60, while one of 150 keeps its width and starts at 85.
    const double titleWidth = std::min(titleWidth_, titleRoom(left));
    titleShown_->setFrame(
        {(width - titleWidth) / 2, (kHeight - f.height()) / 2, titleWidth, f.height()});
}

}  // namespace sys
