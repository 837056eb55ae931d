#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/View.h"

namespace sys {

class Button;
class Label;

// The look of a bar's title.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
};

// What every navigation bar looks like unless the bar says otherwise.
struct NavigationBarAppearance {
    std::optional<Color> barTintColor;
    std::optional<Color> tintColor;
    TextAttributes titleTextAttributes;
    ImagePtr backgroundImage;
    std::optional<bool> translucent;
};

// The bar at the top of a navigation controller. It shows its top item as views: a back
// button (while another item lies below and the top item has no left items), the left items,
// the title (a label, or the item's title view) and the right items.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    // Between the bar's edges and the outermost items.
    static constexpr double kEdgeMargin = 16;
    // Between neighbouring items.
    static constexpr double kItemSpacing = 8;
    // The back button's left part, where the bar's look draws the back arrow.
    static constexpr double kBackIndicatorWidth = 14;
    // The least width a bar button reacts over, whatever the size of its picture; it reacts
    // over the bar's whole height.
    static constexpr double kMinimumTouchWidth = 44;

    NavigationBar();
    explicit NavigationBar(Rect frame);

    static NavigationBarAppearance& appearance();
    static void resetAppearanceForTesting();

    // ---- Items (bottom first)
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    // The item below the top one.
    std::shared_ptr<NavigationItem> backItem() const;

    // ---- Look (unset values fall back to appearance())
    bool isTranslucent() const;
    void setTranslucent(bool translucent);
    std::optional<Color> barTintColor() const;
    void setBarTintColor(std::optional<Color> color);
    // The colour of the bar's buttons.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    ImagePtr backgroundImage() const;
    void setBackgroundImage(ImagePtr image);
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(TextAttributes attributes);

    // What a tap on the back button does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The views showing the top item (null when there is none).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    ViewPtr titleViewShown() const { return titleShown_; }
    const std::vector<ViewPtr>& leftViews() const { return leftViews_; }
    const std::vector<ViewPtr>& rightViews() const { return rightViews_; }

    // Where a finger reaches the item view `view` (the back button, a left or right view), in
    // the bar's coordinates: its frame widened to kMinimumTouchWidth (kept inside the bar) and
    // stretched over the bar's height.
    Rect touchTarget(const View& view) const;
    // A touch on the bar beside every item view goes to the nearest item view whose touch
    // target holds it; a touch on a view of the bar stays with that view.
    ViewPtr hitTest(Point p) override;

    void layoutSubviews() override;
    // The application's appearance may have changed since the views were built.
    void didMoveToWindow() override { rebuild(); }

private:
    void itemsChanged();
    void rebuild();
    ViewPtr viewFor(const BarButtonItem::Ptr& item);
    // Places the item views from the edge inwards; answers the inner edge.
    double placeFromLeft(const std::vector<BarButtonItem::Ptr>& items,
                         const std::vector<ViewPtr>& views, double x);
    double placeFromRight(const std::vector<BarButtonItem::Ptr>& items,
                          const std::vector<ViewPtr>& views, double x);
    // The item view whose touch target holds `p` and lies nearest to it; null when none.
    ViewPtr itemViewReaching(Point p) const;

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<bool> translucent_;
    std::optional<Color> barTintColor_;
    std::optional<Color> tintColor_;
    ImagePtr backgroundImage_;
    std::optional<TextAttributes> titleTextAttributes_;
    std::function<void()> backAction_;

    std::shared_ptr<Button> backButton_;
    ViewPtr titleShown_;
    // The title's own width, before the items narrow it.
    double titleWidth_ = 0;
    std::vector<ViewPtr> leftViews_;
    std::vector<ViewPtr> rightViews_;
};

}  // namespace sys
