#pragma once

// What each toolkit class shows, for the renderer (internal to the toolkit's drawing files).

#include "platform/uikit/DisplayList.h"
#include "platform/uikit/TextBlock.h"
#include "platform/uikit/View.h"

namespace sys::looks {

// Colours of the flat look.
inline constexpr Color kTint{0, 122 / 255.0, 1, 1};
inline constexpr Color kSeparator{200 / 255.0, 199 / 255.0, 204 / 255.0, 1};
inline constexpr Color kPlaceholder{0.7, 0.7, 0.7, 1};

// Which look a class of view has: found once per class (the renderer keeps it by the view's
// type), so recording a frame asks no view what it is.
struct ClassLook {
    enum class Content {
        None,
        Label,
        ImageView,
        Button,
        TextField,
        TextView,
        TableViewCell,
        NavigationBar,
        Switch,
        Slider,
        RangeSlider,
        ProgressView,
        SegmentedControl,
        PageControl,
        ActivityIndicator,
        PullDownRefresh
    };
    enum class Overlay { None, Button, TableView, ScrollView };
    Content content = Content::None;
    Overlay overlay = Overlay::None;
};
ClassLook classLook(const View& view);

// What the view shows between its background and its subviews, in its bounds coordinates.
void recordContent(const View& view, const ClassLook& look, Rect bounds, DisplayList& list);
// What shows above its subviews (a table's separators, scroll indicators, a pressed button).
void recordOverlay(const View& view, const ClassLook& look, Rect bounds, DisplayList& list);

// Where a picture of `content` size goes in `bounds` for a content mode.
Rect contentModeRect(ContentMode mode, Size content, Rect bounds);
void recordText(const TextBlock& text, Rect rect, const TextSetting& setting, DisplayList& list);
// The twelve spokes of a spinner around `center`, the brightest at a step set by the clock.
void recordSpinner(Point center, double radius, Color color, DisplayList& list);

}  // namespace sys::looks
