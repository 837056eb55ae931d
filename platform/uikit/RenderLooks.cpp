/*
 * Turns the present state of a view into drawing commands appended to a DisplayList. classLook
 * sorts a view by its dynamic type into a content and an overlay; recordContent and recordOverlay
 * then switch on that choice and cast the view to the matching class. Commands are added from back
 * to front, so their order matters within a look. The views come in as const references and are
 * read, not changed. Looks that move with time read the main run loop's clock and give the list a
 * time through changesAt.
 */
#include "platform/uikit/RenderLooks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/PageControl.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/PullDownRefreshControl.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"

namespace sys::looks {

namespace {

using L = DisplayList;

constexpr Color kSwitchOn{76 / 255.0, 217 / 255.0, 100 / 255.0, 1};
constexpr Color kSwitchOff{229 / 255.0, 229 / 255.0, 234 / 255.0, 1};
constexpr Color kTrack{183 / 255.0, 183 / 255.0, 183 / 255.0, 1};
constexpr Color kSelection{217 / 255.0, 217 / 255.0, 217 / 255.0, 1};
constexpr Color kBar{247 / 255.0, 247 / 255.0, 247 / 255.0, 1};
constexpr Color kHairline{0, 0, 0, 0.3};
constexpr Color kIndicator{0, 0, 0, 0.35};
// Space on both sides of a text view's lines, on top of its container inset.
constexpr double kTextViewLinePadding = 5;

// Scales the alpha a colour already has instead of replacing it: 0.5 dimmed by 0.45 gives 0.225.
Color dimmed(Color c, double factor) {
    return c.withAlpha(c.alpha * factor);
}

// A round thumb with a soft shadow and a hairline edge.
void recordThumb(Rect rect, Color fill, DisplayList& list) {
    // The disc is sized by the shorter side, less 3, and centred: a rect of 40 by 31 holds a disc
    // 28 across. The shadow goes in first so that the fill covers its middle, and the edge last so
    // that the fill doesn't cover it.
    const double d = std::min(rect.width(), rect.height()) - 3;
    const Rect disc{rect.midX() - d / 2, rect.midY() - d / 2, d, d};
    list.add(L::Shadow{disc, d / 2, Color::rgba(0, 0, 0, 0.25), {0, 2}, 3});
    list.add(L::Fill{disc, d / 2, fill});
    list.add(L::Stroke{disc, d / 2, Color::rgba(0, 0, 0, 0.08), 0.5});
}

void recordPicture(const ImagePtr& image, Rect rect, DisplayList& list) {
    // Callers may pass a null image, as recordContent does for a button without a background
    // picture. Images without pixels and empty rects add nothing either.
    if (image && !image->pixels().empty() && !rect.isEmpty()) list.add(L::Picture{image, rect});
}

void imageView(const ImageView& view, Rect bounds, DisplayList& list) {
    // This comes before the early return, so an animating view marks the list even when it has no
    // image to show at this moment. The time given is now, whereas the spinner gives the start of
    // its next step.
    if (view.isAnimating()) list.changesAt(RunLoop::main().now());
    const ImagePtr image = view.displayedImage();
    if (!image) return;
    recordPicture(image, contentModeRect(view.contentMode(), image->size(), bounds), list);
}

void label(const Label& view, Rect bounds, DisplayList& list) {
    if (view.text().empty()) return;
    // The highlighted colour needs both the state and a colour set for it; otherwise the normal
    // one stays. Dimming for a disabled label follows, so it acts on whichever colour was chosen.
    Color color = view.isHighlighted() && view.highlightedTextColor() ? *view.highlightedTextColor()
                                                                      : view.textColor();
    if (!view.isEnabled()) color = dimmed(color, 0.45);
    const auto& attributed = view.attributedText();
    TextSetting setting;
    setting.alignment = view.textAlignment();
    setting.lineBreakMode = view.lineBreakMode();
    // A line count of exactly 1 turns wrapping off. A count of 0 wraps just as 3 does, and the
    // count itself is passed on as maxLines.
    setting.wraps = view.numberOfLines() != 1;
    setting.maxLines = static_cast<std::size_t>(view.numberOfLines());
    // An attributed text brings its own line spacing, which replaces the label's, while the
    // label's font and colour are still handed to the TextBlock.
    setting.lineSpacing = attributed ? attributed->lineSpacing() : view.lineSpacing();
    const TextBlock text = attributed ? TextBlock(*attributed, view.font(), color)
                                      : TextBlock(view.text(), view.font(), color);
    recordText(text, bounds, setting, list);
}

// Selections count UTF-16 units, but carets are looked up by code point. The index is turned into
// a byte offset and the code points before it are counted. In "a😀b" the UTF-16 index 3, just
// before the b, is byte 5 and gives 2, because the emoji takes two UTF-16 units and four bytes.
std::size_t codePointIndex(std::string_view utf8, std::size_t utf16Index) {
    const std::size_t byte = TextRange::utf8Offset(utf8, utf16Index);
    return TextLayout::decodeUtf8(utf8.substr(0, byte)).size();
}

void recordCaret(const TextBlock& text, const TextBlock::Placement& placement, std::size_t index,
                 Rect fallback, DisplayList& list) {
    const std::optional<Rect> caret = text.caretRect(placement, index);
    const Rect at = caret.value_or(fallback);
    list.add(L::Fill{{at.x() - 1, at.y() + at.height() * 0.1, 2, at.height() * 0.8}, 0, kTint});
}

void textField(const TextField& field, Rect bounds, DisplayList& list) {
    // A stroke lies half on either side of its path, so the borders are inset by half their width,
    // 0.5 for a width of 1 and 0.25 for 0.5, to stay inside the bounds.
    switch (field.borderStyle()) {
        case TextBorderStyle::Line:
            list.add(L::Stroke{bounds.insetBy(0.5, 0.5), 0, Color::black(), 1});
            break;
        case TextBorderStyle::Bezel:
            list.add(L::Stroke{bounds.insetBy(0.5, 0.5), 0, Color::white(0.6), 1});
            break;
        case TextBorderStyle::RoundedRect:
            list.add(L::Fill{bounds, 5, Color::whiteColor()});
            list.add(L::Stroke{bounds.insetBy(0.25, 0.25), 5, Color::white(0.8), 0.5});
            break;
        case TextBorderStyle::None:
            break;
    }
    const Rect textRect =
        field.isEditing() ? field.editingRectForBounds(bounds) : field.textRectForBounds(bounds);
    // The room for text shrinks from both sides: first to the edges of the side views that are
    // shown, then to the clear button. The button is placed against the right edge found so far,
    // so the right view has to be handled before it.
    double left = textRect.minX(), right = textRect.maxX();
    if (field.isLeftViewShown() && field.leftView()) left = field.leftView()->frame().maxX();
    if (field.isRightViewShown() && field.rightView()) right = field.rightView()->frame().minX();
    if (field.isClearButtonShown()) {
        const double d = 14;
        // With right at 300 the button runs from 282 to 296, and the text then ends at 278. The
        // cross keeps 4.5 from the button's edges, which leaves strokes 5 wide and high.
        const Rect button{right - d - 4, bounds.midY() - d / 2, d, d};
        list.add(L::Fill{button, d / 2, Color::white(0.75)});
        Path cross;
        cross.moveTo({button.x() + 4.5, button.y() + 4.5});
        cross.lineTo({button.maxX() - 4.5, button.maxY() - 4.5});
        cross.moveTo({button.maxX() - 4.5, button.y() + 4.5});
        cross.lineTo({button.x() + 4.5, button.maxY() - 4.5});
        list.add(L::StrokePath{std::move(cross), Color::whiteColor(), 1.5});
        right = button.x() - 4;
    }
    // Side views and the button can take up more than the field's width, so the width stops at 0
    // instead of turning negative.
    const Rect area{left, textRect.y(), std::max(0.0, right - left), textRect.height()};
    TextSetting setting;
    setting.alignment = field.textAlignment();
    setting.wraps = false;
    setting.lineBreakMode = LineBreakMode::TruncateTail;
    const std::string shown = field.displayText();
    if (shown.empty()) {
        if (!field.placeholder().empty()) {
            const auto& attributed = field.attributedPlaceholder();
            recordText(attributed ? TextBlock(*attributed, field.font(), kPlaceholder)
                                  : TextBlock(field.placeholder(), field.font(), kPlaceholder),
                       area, setting, list);
        }
        // An empty field being edited shows its caret as well as any placeholder. There is no
        // placed line to take a position from, so the alignment gives the x and the caret is one
        // line high around the middle.
        if (field.isEditing()) {
            const double h = field.font().lineHeight();
            double x = area.x();
            if (setting.alignment == TextAlignment::Center) x = area.midX();
            if (setting.alignment == TextAlignment::Right) x = area.maxX();
            recordCaret(TextBlock("", field.font(), field.textColor()), {}, 0,
                        {x, area.midY() - h / 2, 0, h}, list);
        }
        return;
    }
    // While editing, a text too long for the field shows its end, where typing happens.
    const TextBlock text(shown, field.font(), field.textColor());
    // Measured on the whole text against the narrowed area, so the same text may fit until the
    // clear button appears.
    const bool overflows = Font::measure(shown, field.font()).width > area.width();
    if (field.isEditing() && overflows) {
        setting.alignment = TextAlignment::Right;
        setting.lineBreakMode = LineBreakMode::TruncateHead;
    }
    const TextBlock::Placement placement = text.place(area, setting);
    for (const PlacedText& piece : placement.pieces) list.add(L::Text{piece});
    if (field.isEditing()) {
        // With the head cut off, positions in the full text no longer match what is placed, so the
        // caret goes to the end. Otherwise it follows the start of the selection.
        const std::size_t index =
            overflows ? text.size() : codePointIndex(shown, field.selectedRange().location);
        // The fallback for the caret: the right end of the first line, or the left edge of the
        // area when no line was placed.
        const Rect end = placement.lines.empty()
                             ? Rect{area.x(), area.y(), 0, area.height()}
                             : Rect{placement.lines[0].x + placement.lines[0].width,
                                    placement.lines[0].y, 0, placement.lines[0].height};
        recordCaret(text, placement, index, end, list);
    }
}

// Takes no bounds because the text is laid out from the container inset and not from the bounds'
// origin.
void textView(const TextView& view, DisplayList& list) {
    const EdgeInsets inset = view.textContainerInset();
    const double width =
        view.bounds().width() - inset.left - inset.right - 2 * kTextViewLinePadding;
    // The width is at least 1, so a view narrower than its insets still gives the layout a
    // positive width to wrap at. The height can be 0 because limitToHeight is turned off and the
    // lines run down from the top. A view 320 wide without side insets wraps at 310.
    const Rect area{inset.left + kTextViewLinePadding, inset.top, std::max(width, 1.0), 0};
    TextSetting setting;
    setting.alignment = view.textAlignment();
    setting.vertical = TextSetting::Vertical::Top;
    setting.limitToHeight = false;
    const TextBlock text(view.text(), view.font(), view.textColor());
    const TextBlock::Placement placement = text.place(area, setting);
    for (const PlacedText& piece : placement.pieces) list.add(L::Text{piece});
    if (view.isEditing()) {
        const double h = view.font().lineHeight();
        recordCaret(text, placement, codePointIndex(view.text(), view.selectedRange().location),
                    {area.x(), area.y(), 0, h}, list);
    }
}

void switchLook(const Switch& control, Rect bounds, DisplayList& list) {
    // The track has the fixed size of a switch at the bounds' origin, whatever the bounds' own
    // size.
    const Rect track{bounds.x(), bounds.y(), Switch::kSize.width, Switch::kSize.height};
    const double radius = track.height() / 2;
    if (control.isOn()) {
        list.add(L::Fill{track, radius, control.onTintColor().value_or(kSwitchOn)});
    } else {
        list.add(L::Fill{track, radius, Color::whiteColor()});
        list.add(L::Stroke{track.insetBy(0.75, 0.75), radius - 0.75,
                           control.tintColor().value_or(kSwitchOff), 1.5});
    }
    // The thumb keeps 2 from the track's edges on both ends. For a track 51 by 31 it is 27 across
    // and starts at x 2 when off and at 22 when on.
    const double d = track.height() - 4;
    const double x = control.isOn() ? track.maxX() - 2 - d : track.x() + 2;
    const Rect thumb{x, track.y() + 2, d, d};
    list.add(L::Shadow{thumb, d / 2, Color::rgba(0, 0, 0, 0.25), {0, 2}, 3});
    list.add(L::Fill{thumb, d / 2, control.thumbTintColor().value_or(Color::whiteColor())});
}

// A track with the part from `from` to `to` in `inside`.
void recordTrack(Rect track, double from, double to, Color outside, Color inside,
                 DisplayList& list) {
    const double radius = track.height() / 2;
    // The outer colour fills the full length and the inner part is laid over it. An empty or
    // reversed span leaves the outer colour alone.
    list.add(L::Fill{track, radius, outside});
    if (to > from) list.add(L::Fill{{from, track.y(), to - from, track.height()}, radius, inside});
}

// The thin track across the middle of a control's bounds.
Rect middleTrack(Rect bounds) {
    return {bounds.x() + 2, bounds.midY() - 1, std::max(0.0, bounds.width() - 4), 2};
}

void slider(const Slider& control, Rect bounds, DisplayList& list) {
    const Rect thumb = control.thumbRect();
    const Rect track = control.trackRectForBounds(bounds);
    // The filled part ends at the thumb's centre, so the thumb, added afterwards, hides the joint.
    recordTrack(track, track.x(), thumb.midX(), control.maximumTrackTintColor().value_or(kTrack),
                control.minimumTrackTintColor().value_or(kTint), list);
    if (const ImagePtr image = control.thumbImage(control.state())) {
        recordPicture(image, contentModeRect(ContentMode::Center, image->size(), thumb), list);
    } else {
        recordThumb(thumb, control.thumbTintColor().value_or(Color::whiteColor()), list);
    }
}

void rangeSlider(const RangeSlider& control, Rect bounds, DisplayList& list) {
    const Rect lower = control.lowerThumbRect(), upper = control.upperThumbRect();
    const ImagePtr background = control.trackBackgroundImage();
    const ImagePtr between = control.trackImage();
    if (background || between) {
        // The pictures keep their own height across the middle of the bounds.
        const double height = (background ? background : between)->size().height;
        const Rect track{bounds.x(), bounds.midY() - height / 2, bounds.width(), height};
        if (background) recordPicture(background, track, list);
        // Thumbs at the same place leave no width between them, so that picture is skipped.
        if (between && upper.midX() > lower.midX()) {
            recordPicture(between, {lower.midX(), track.y(), upper.midX() - lower.midX(), height},
                          list);
        }
    } else {
        recordTrack(middleTrack(bounds), lower.midX(), upper.midX(), kTrack, kTint, list);
    }
    const ControlState state = control.state();
    const auto thumb = [&](const ImagePtr& image, Rect rect) {
        if (image) {
            recordPicture(image, contentModeRect(ContentMode::Center, image->size(), rect), list);
        } else {
            recordThumb(rect, Color::whiteColor(), list);
        }
    };
    // The upper thumb is added last and lies over the lower one where they overlap.
    thumb(control.lowerHandleImage(state), lower);
    thumb(control.upperHandleImage(state), upper);
}

void progressView(const ProgressView& view, Rect bounds, DisplayList& list) {
    const Rect filled = view.filledRect();
    const double radius =
        view.progressViewStyle() == ProgressViewStyle::Bar ? 0 : bounds.height() / 2;
    if (view.trackImage())
        recordPicture(view.trackImage(), bounds, list);
    else
        list.add(L::Fill{bounds, radius, view.trackTintColor().value_or(kTrack)});
    // The track is already recorded here, so a view without progress still shows it.
    if (filled.isEmpty()) return;
    if (view.progressImage())
        recordPicture(view.progressImage(), filled, list);
    else
        list.add(L::Fill{filled, radius, view.progressTintColor().value_or(kTint)});
}

void segmentedControl(const SegmentedControl& control, Rect bounds, DisplayList& list) {
    const std::size_t count = control.numberOfSegments();
    if (count == 0) return;
    const Color tint = control.tintColor().value_or(kTint);
    const Rect outline = bounds.insetBy(0.5, 0.5);
    // The segments lie on the control's own background colour, white when it has none.
    list.add(L::Fill{outline, 4, control.backgroundColor().value_or(Color::whiteColor())});
    for (std::size_t i = 0; i < count; ++i) {
        const Rect segment = control.rectForSegmentAtIndex(i);
        const bool selected = control.selectedSegmentIndex() == static_cast<std::int64_t>(i);
        // The selected segment is filled as a plain rect and clipped to the rounded outline, so
        // corners are rounded just where a segment touches the control's ends. Save and Restore
        // keep the clip from reaching the dividers and titles that follow.
        if (selected) {
            list.add(L::Save{});
            list.add(L::Clip{outline, 4});
            list.add(L::Fill{segment, 0, tint});
            list.add(L::Restore{});
        }
        // The divider is 1 wide, centred on the boundary with the segment before, so the first
        // segment has none. It is added after this segment's fill, which would otherwise cover
        // half of it.
        if (i > 0) list.add(L::Fill{{segment.x() - 0.5, bounds.y(), 1, bounds.height()}, 0, tint});
        const ControlState state = selected ? ControlState::Selected : ControlState::Normal;
        // Without a set title colour, a selected title is white on the tint and the others take
        // the tint itself. Dimming applies when either the segment or the whole control is
        // disabled.
        Color color = control.titleColor(state).value_or(selected ? Color::whiteColor() : tint);
        if (!control.isEnabledForSegmentAtIndex(i) || !control.isEnabled())
            color = dimmed(color, 0.4);
        // A picture takes the place of the title and keeps its own size and colours; the title
        // colour worked out above has no effect on it.
        if (const ImagePtr image = control.imageForSegmentAtIndex(i)) {
            recordPicture(image, contentModeRect(ContentMode::Center, image->size(), segment),
                          list);
            continue;
        }
        TextSetting setting;
        setting.alignment = TextAlignment::Center;
        setting.wraps = false;
        setting.lineBreakMode = LineBreakMode::TruncateTail;
        recordText(TextBlock(control.titleForSegmentAtIndex(i),
                             control.titleFont(state).value_or(Font::system(13)), color),
                   segment.insetBy(4, 0), setting, list);
    }
    // The outline comes last, over the edges of the fills and dividers.
    list.add(L::Stroke{outline, 4, tint, 1});
}

void pageControl(const PageControl& control, Rect bounds, DisplayList& list) {
    if (!control.showsDots()) return;
    const std::int64_t pages = control.numberOfPages();
    const double dot = 7;
    // The distance between the centres of the first and last dots, one spacing less than there are
    // pages. Three pages put the dots one spacing left of the middle, on it, and one spacing right
    // of it.
    const double rowWidth = static_cast<double>(pages - 1) * PageControl::kDotSpacing;
    for (std::int64_t i = 0; i < pages; ++i) {
        const double cx =
            bounds.midX() - rowWidth / 2 + static_cast<double>(i) * PageControl::kDotSpacing;
        const Color color =
            i == control.currentPage()
                ? control.currentPageIndicatorTintColor().value_or(Color::whiteColor())
                : control.pageIndicatorTintColor().value_or(Color::white(1, 0.3));
        list.add(L::Fill{{cx - dot / 2, bounds.midY() - dot / 2, dot, dot}, dot / 2, color});
    }
}

void activityIndicator(const ActivityIndicatorView& view, Rect bounds, DisplayList& list) {
    if (!view.isAnimating() && view.hidesWhenStopped()) return;
    const bool gray = view.activityIndicatorViewStyle() == ActivityIndicatorViewStyle::Gray;
    // A diameter, halved for the spinner: the large style gets a radius of 18.5 and the others 10.
    const double size =
        view.activityIndicatorViewStyle() == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    recordSpinner(bounds.center(), size / 2,
                  view.color().value_or(gray ? Color::white(0.4) : Color::whiteColor()), list);
}

void pullDownRefresh(const PullDownRefreshControl& control, Rect bounds, DisplayList& list) {
    const auto scroll = std::dynamic_pointer_cast<ScrollView>(control.superview());
    if (control.isRefreshing()) {
        // While refreshing, the spinner sits in the middle of the lowest kHeight of the control,
        // however tall the control is and however far the content is pulled.
        recordSpinner({bounds.midX(), bounds.maxY() - PullDownRefreshControl::kHeight / 2}, 10,
                      Color::white(0.5), list);
        return;
    }
    if (!scroll) return;
    // Pulling down makes the offset negative: an offset of -60 with an upInset of 20 is a pull of
    // 40. Pulls of up to 1 draw nothing.
    const double pull = -scroll->contentOffset().y - control.upInset();
    if (pull <= 1) return;
    const double shown = std::min(pull, bounds.height());
    // The arc starts at the top and grows with the pull: 40 of a trigger distance of 80 gives half
    // a circle, and further pulling stops at the full one. It is centred in the strip uncovered so
    // far, measured from the control's bottom edge.
    const double fraction = std::clamp(pull / control.triggerDistance(), 0.0, 1.0);
    const Point center{bounds.midX(), bounds.maxY() - shown / 2};
    Path arc;
    arc.addArc(center, 9, -std::numbers::pi / 2,
               -std::numbers::pi / 2 + fraction * 2 * std::numbers::pi);
    list.add(
        L::StrokePath{std::move(arc), control.bodyColor(), std::max(2.0, control.lineWidth() * 2)});
}

// The arrow in the left part of the bar's back button.
void backArrow(const NavigationBar& bar, DisplayList& list) {
    const auto back = bar.backButton();
    if (!back || back->isHidden()) return;
    const Rect f = back->frame();
    // The arrow's tip is 2 inside the button's left edge, and its arms reach 7 to the right and 9
    // up and down. It takes the button's title colour.
    const double x = f.x() + 2, cy = f.midY();
    Path arrow;
    arrow.moveTo({x + 7, cy - 9});
    arrow.lineTo({x, cy});
    arrow.lineTo({x + 7, cy + 9});
    list.add(L::StrokePath{std::move(arrow), back->titleColor(), 2.5});
}

void navigationBar(const NavigationBar& bar, Rect bounds, DisplayList& list) {
    // At the top of a window the bar's ground reaches up under the status bar.
    const double top = bar.convertPoint({bounds.x(), bounds.y()}, nullptr).y;
    // A bar whose top is 20 below the window's gets a ground 20 taller, provided the status bar is
    // at least that high. A bar at the very top, or further down the window, keeps its own height.
    const double reach = top > 0 && top <= Application::kStatusBarHeight ? top : 0;
    const Rect ground{bounds.x(), bounds.y() - reach, bounds.width(), bounds.height() + reach};
    // A background picture replaces both the colour and the hairline, so this branch has to add
    // the arrow itself before it returns.
    if (const ImagePtr image = bar.backgroundImage()) {
        recordPicture(image, ground, list);
        backArrow(bar, list);
        return;
    }
    Color color = bar.barTintColor().value_or(kBar);
    if (bar.isTranslucent()) color = dimmed(color, 0.96);
    list.add(L::Fill{ground, 0, color});
    list.add(L::Fill{{bounds.x(), bounds.maxY() - 0.5, bounds.width(), 0.5}, 0, kHairline});
    backArrow(bar, list);
}

void tableViewCell(const TableViewCell& cell, Rect bounds, DisplayList& list) {
    // The selection goes in before the accessory marks and so lies behind them.
    if ((cell.isSelected() || cell.isHighlighted()) &&
        cell.selectionStyle() != TableViewCellSelectionStyle::None) {
        list.add(L::Fill{bounds, 0, kSelection});
    }
    // An accessory view set on the cell takes the place of the drawn mark, whatever accessoryType
    // says. The selection above is recorded all the same.
    if (cell.accessoryView()) return;
    const double right = bounds.maxX() - TableViewCell::kMargin, cy = bounds.midY();
    // Both lambdas take the x of the mark's right edge, so they can be set side by side from the
    // right margin.
    auto chevron = [&](double x) {
        Path path;
        path.moveTo({x - 5, cy - 6.5});
        path.lineTo({x, cy});
        path.lineTo({x - 5, cy + 6.5});
        list.add(L::StrokePath{std::move(path), Color::rgb255(199, 199, 204), 2});
    };
    auto detailButton = [&](double x) {
        const Rect circle{x - 20, cy - 10, 20, 20};
        list.add(L::Stroke{circle, 10, kTint, 1});
        TextSetting setting;
        setting.alignment = TextAlignment::Center;
        setting.wraps = false;
        recordText(TextBlock("i", Font::boldSystem(13), kTint), circle, setting, list);
    };
    switch (cell.accessoryType()) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            chevron(right);
            break;
        case TableViewCellAccessoryType::Checkmark: {
            Path tick;
            tick.moveTo({right - 14, cy});
            tick.lineTo({right - 9, cy + 5});
            tick.lineTo({right, cy - 6});
            list.add(L::StrokePath{std::move(tick), kTint, 2});
            break;
        }
        case TableViewCellAccessoryType::DetailButton:
            detailButton(right);
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            chevron(right);
            // The chevron takes up the 5 left of the margin and the circle runs from 34 to 14 left
            // of it, which leaves a gap of 9.
            detailButton(right - 14);
            break;
        case TableViewCellAccessoryType::None:
            break;
    }
}

void tableSeparators(const TableView& table, DisplayList& list) {
    if (table.separatorStyle() == TableViewCellSeparatorStyle::None) return;
    const Color color = table.separatorColor().value_or(kSeparator);
    const EdgeInsets inset = table.separatorInset();
    for (const ViewPtr& subview : table.subviews()) {
        // Header views and other subviews get no line, nor do hidden cells or cells without
        // height.
        if (subview->isHidden() || !dynamic_cast<const TableViewCell*>(subview.get())) continue;
        const Rect frame = subview->frame();
        if (frame.height() <= 0) continue;
        // The line lies inside the cell's frame, on its lowest 0.5. Insets that meet or cross
        // leave no line.
        const double x0 = frame.x() + inset.left, x1 = frame.maxX() - inset.right;
        if (x1 > x0) list.add(L::Fill{{x0, frame.maxY() - 0.5, x1 - x0, 0.5}, 0, color});
    }
}

// While the content moves under a finger or coasts, bars show where the view is in it.
void scrollIndicators(const ScrollView& scroll, Rect bounds, DisplayList& list) {
    if (!scroll.isDragging() && !scroll.isDecelerating()) return;
    const Size content = scroll.contentSize();
    const EdgeInsets insets = scroll.scrollIndicatorInsets();
    const Point min = scroll.minimumContentOffset(), max = scroll.maximumContentOffset();
    constexpr double kThickness = 2.5, kMargin = 3, kMinimumLength = 36;
    auto place = [&](double viewLength, double contentLength, double offset, double lo, double hi,
                     double track) {
        // The bar's share of the track is the view's share of the content, but at least 36 long. A
        // view of 400 with a track of 394 gets 157.6 for content of 1000; for content of 10000 the
        // share would be 15.76, so 36 is used.
        const double length = std::clamp(track * viewLength / contentLength, kMinimumLength, track);
        // Bouncing past an end is clamped, so the bar stops at the end of its track. With no
        // distance to scroll the bar stays at the start, which also avoids dividing by zero.
        const double fraction = hi > lo ? std::clamp((offset - lo) / (hi - lo), 0.0, 1.0) : 0;
        return std::pair{fraction * (track - length), length};
    };
    if (scroll.showsVerticalScrollIndicator() && content.height > bounds.height()) {
        const double track = bounds.height() - insets.top - insets.bottom - 2 * kMargin;
        // The bounds' origin serves as the scroll offset here. It is added to the bar's position
        // again below, so the bar stays put against the visible area while the content moves.
        const auto [at, length] =
            place(bounds.height(), content.height, bounds.y(), min.y, max.y, track);
        list.add(L::Fill{{bounds.maxX() - insets.right - kMargin - kThickness,
                          bounds.y() + insets.top + kMargin + at, kThickness, length},
                         kThickness / 2,
                         kIndicator});
    }
    if (scroll.showsHorizontalScrollIndicator() && content.width > bounds.width()) {
        const double track = bounds.width() - insets.left - insets.right - 2 * kMargin;
        const auto [at, length] =
            place(bounds.width(), content.width, bounds.x(), min.x, max.x, track);
        list.add(L::Fill{{bounds.x() + insets.left + kMargin + at,
                          bounds.maxY() - insets.bottom - kMargin - kThickness, length, kThickness},
                         kThickness / 2,
                         kIndicator});
    }
}

}  // namespace

Rect contentModeRect(ContentMode mode, Size content, Rect bounds) {
    const double w = content.width, h = content.height;
    // A size without width or height has no scale or aspect to work with, and dividing by it below
    // would fail, so the bounds are returned.
    if (w <= 0 || h <= 0) return bounds;
    switch (mode) {
        case ContentMode::ScaleToFill:
            return bounds;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A picture of 200 by 100 in bounds of 100 by 100 has scales of 0.5 and 1. Fitting
            // takes 0.5 and gives 100 by 50 with gaps above and below; filling takes 1 and gives
            // 200 by 100, reaching 50 past both sides.
            const double sx = bounds.width() / w, sy = bounds.height() / h;
            const double k =
                mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return {bounds.midX() - w * k / 2, bounds.midY() - h * k / 2, w * k, h * k};
        }
        case ContentMode::Center:
            // This mode and the ones below keep the content's own size, so larger content reaches
            // outside the bounds. Nothing here clips it.
            return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
        case ContentMode::Top:
            return {bounds.midX() - w / 2, bounds.y(), w, h};
        case ContentMode::Bottom:
            return {bounds.midX() - w / 2, bounds.maxY() - h, w, h};
        case ContentMode::Left:
            return {bounds.x(), bounds.midY() - h / 2, w, h};
        case ContentMode::Right:
            return {bounds.maxX() - w, bounds.midY() - h / 2, w, h};
    }
    return bounds;
}

void recordText(const TextBlock& text, Rect rect, const TextSetting& setting, DisplayList& list) {
    // The placement is a temporary that lives until the loop ends, so its pieces can be moved into
    // the list instead of copied.
    for (PlacedText& piece : text.place(rect, setting).pieces) list.add(L::Text{std::move(piece)});
}

void recordSpinner(Point center, double radius, Color color, DisplayList& list) {
    constexpr int kSpokes = 12;
    // The clock reads seconds since 1970: wrap before narrowing, so the spoke index stays small.
    const double step = std::floor(RunLoop::main().now() * kSpokes);
    const int head = static_cast<int>(std::fmod(step, kSpokes));
    // The picture stays the same until the next twelfth of a second. At 100.04 the step is 1200,
    // the head is spoke 0, and the next change falls at 1201 / 12, about 100.083.
    list.changesAt((step + 1) / kSpokes);
    for (int i = 0; i < kSpokes; ++i) {
        // Taking off a quarter turn puts spoke 0 at the top; as y grows downwards, the spokes
        // follow clockwise.
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        // Steps since the head passed this spoke. Adding kSpokes keeps the remainder from going
        // negative: with the head at 2, spoke 11 has age 2 - 11 + 12 = 3.
        const int age = (head - i + kSpokes) % kSpokes;
        const double c = std::cos(angle), s = std::sin(angle);
        Path spoke;
        // A spoke runs from half the radius to 0.9 of it, 5 to 9 for a radius of 10, with a width
        // of 1.8. Its alpha falls from full at age 0 to a quarter at age 11.
        spoke.moveTo({center.x + c * radius * 0.5, center.y + s * radius * 0.5});
        spoke.lineTo({center.x + c * radius * 0.9, center.y + s * radius * 0.9});
        list.add(L::StrokePath{std::move(spoke), dimmed(color, 1 - 0.75 * age / (kSpokes - 1)),
                               std::max(1.5, radius * 0.18)});
    }
}

// A dynamic_cast also matches subclasses, so a view derived from one of these classes gets that
// class's look. A view that matches nothing keeps the defaults of ClassLook.
ClassLook classLook(const View& view) {
    using C = ClassLook::Content;
    using O = ClassLook::Overlay;
    ClassLook look;
    // The first that fits, in this order.
    if (dynamic_cast<const Label*>(&view))
        look.content = C::Label;
    else if (dynamic_cast<const ImageView*>(&view))
        look.content = C::ImageView;
    else if (dynamic_cast<const Button*>(&view))
        look.content = C::Button;
    else if (dynamic_cast<const TextField*>(&view))
        look.content = C::TextField;
    else if (dynamic_cast<const TextView*>(&view))
        look.content = C::TextView;
    else if (dynamic_cast<const TableViewCell*>(&view))
        look.content = C::TableViewCell;
    else if (dynamic_cast<const NavigationBar*>(&view))
        look.content = C::NavigationBar;
    else if (dynamic_cast<const Switch*>(&view))
        look.content = C::Switch;
    else if (dynamic_cast<const Slider*>(&view))
        look.content = C::Slider;
    else if (dynamic_cast<const RangeSlider*>(&view))
        look.content = C::RangeSlider;
    else if (dynamic_cast<const ProgressView*>(&view))
        look.content = C::ProgressView;
    else if (dynamic_cast<const SegmentedControl*>(&view))
        look.content = C::SegmentedControl;
    else if (dynamic_cast<const PageControl*>(&view))
        look.content = C::PageControl;
    else if (dynamic_cast<const ActivityIndicatorView*>(&view))
        look.content = C::ActivityIndicator;
    else if (dynamic_cast<const PullDownRefreshControl*>(&view))
        look.content = C::PullDownRefresh;
    // Chosen apart from the content, so a button has both. The table test must precede the scroll
    // view test: a table is a scroll view too and would lose its separators.
    if (dynamic_cast<const Button*>(&view))
        look.overlay = O::Button;
    else if (dynamic_cast<const TableView*>(&view))
        look.overlay = O::TableView;
    else if (dynamic_cast<const ScrollView*>(&view))
        look.overlay = O::ScrollView;
    return look;
}

void recordContent(const View& view, const ClassLook& look, Rect bounds, DisplayList& list) {
    using C = ClassLook::Content;
    // The look has to come from classLook for this same view, because the static_casts below are
    // unchecked and a look from another class would be undefined behaviour.
    switch (look.content) {
        case C::None:
            return;
        case C::Label:
            return label(static_cast<const Label&>(view), bounds, list);
        case C::ImageView:
            return imageView(static_cast<const ImageView&>(view), bounds, list);
        case C::Button:
            return recordPicture(static_cast<const Button&>(view).currentBackgroundImage(), bounds,
                                 list);
        case C::TextField:
            return textField(static_cast<const TextField&>(view), bounds, list);
        case C::TextView:
            return textView(static_cast<const TextView&>(view), list);
        case C::TableViewCell:
            return tableViewCell(static_cast<const TableViewCell&>(view), bounds, list);
        case C::NavigationBar:
            return navigationBar(static_cast<const NavigationBar&>(view), bounds, list);
        case C::Switch:
            return switchLook(static_cast<const Switch&>(view), bounds, list);
        case C::Slider:
            return slider(static_cast<const Slider&>(view), bounds, list);
        case C::RangeSlider:
            return rangeSlider(static_cast<const RangeSlider&>(view), bounds, list);
        case C::ProgressView:
            return progressView(static_cast<const ProgressView&>(view), bounds, list);
        case C::SegmentedControl:
            return segmentedControl(static_cast<const SegmentedControl&>(view), bounds, list);
        case C::PageControl:
            return pageControl(static_cast<const PageControl&>(view), bounds, list);
        case C::ActivityIndicator:
            return activityIndicator(static_cast<const ActivityIndicatorView&>(view), bounds, list);
        case C::PullDownRefresh:
            return pullDownRefresh(static_cast<const PullDownRefreshControl&>(view), bounds, list);
    }
}

void recordOverlay(const View& view, const ClassLook& look, Rect bounds, DisplayList& list) {
    using O = ClassLook::Overlay;
    switch (look.overlay) {
        case O::None:
            return;
        case O::Button:
            // A pressed button darkens (as pictures on buttons do when pressed).
            if (static_cast<const Button&>(view).isHighlighted()) {
                // The shade follows the layer's corner radius, so it doesn't show outside a
                // rounded button.
                list.add(L::Fill{bounds, view.layer().cornerRadius, Color::rgba(0, 0, 0, 0.15)});
            }
            return;
        case O::TableView:
            tableSeparators(static_cast<const TableView&>(view), list);
            // A table goes on to the scroll bars, which are added after its separators and lie
            // over them.
            [[fallthrough]];
        case O::ScrollView:
            scrollIndicators(static_cast<const ScrollView&>(view), bounds, list);
            return;
    }
}

}  // namespace sys::looks
