#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Object.h"
#include "platform/uikit/View.h"

namespace sys {

enum class BarButtonItemStyle { Plain, Bordered, Done };

// What every bar button of the application looks like unless the item says otherwise.
struct BarButtonItemAppearance {
    std::optional<Color> tintColor;
    // Moves the titles of back buttons (0, -60 moves them out of sight).
    Point backButtonTitlePositionAdjustment;
};

// A button of a navigation bar: a title, an image or a custom view, or a fixed or flexible
// space. A tap on the bar's button for it runs its action.
class BarButtonItem : public Object, public std::enable_shared_from_this<BarButtonItem> {
public:
    using Ptr = std::shared_ptr<BarButtonItem>;
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action = {});
    BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action = {});
    // The view is shown as it is; its own controls carry the actions.
    explicit BarButtonItem(ViewPtr customView);
    // A gap of `width` points; a negative width pulls the next item towards the edge.
    static Ptr fixedSpace(double width);
    static Ptr flexibleSpace();

    static BarButtonItemAppearance& appearance();
    static void resetAppearanceForTesting();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    ImagePtr image() const { return image_; }
    void setImage(ImagePtr image);
    ViewPtr customView() const { return customView_; }
    void setCustomView(ViewPtr view);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    // The width of a fixed space (0 elsewhere: sized by the content).
    double width() const { return width_; }
    void setWidth(double width);
    bool isFixedSpace() const { return kind_ == Kind::FixedSpace; }
    bool isFlexibleSpace() const { return kind_ == Kind::FlexibleSpace; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    void setAction(Action action) { action_ = std::move(action); }
    // What a tap does: runs the action when the item is enabled.
    void sendAction();

    // The bar that shows the item hears of its changes (one bar at a time).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    enum class Kind { Button, FixedSpace, FlexibleSpace };
    void notifyChange() const {
        if (changed_) changed_();
    }

    Kind kind_ = Kind::Button;
    std::string title_;
    ImagePtr image_;
    ViewPtr customView_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    double width_ = 0;
    bool enabled_ = true;
    std::optional<Color> tintColor_;
    std::int64_t tag_ = 0;
    Action action_;
    std::function<void()> changed_;
};

}  // namespace sys
