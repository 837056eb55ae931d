#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Path.h"
#include "platform/uikit/TextBlock.h"

namespace sys {

class View;

// What a view tree shows, as drawing steps in the order they are drawn. Recording a tree is
// cheap next to drawing it, so the desktop window records every frame and draws only when the
// list differs from the last one drawn. Two equal lists draw the same pixels; a view's own
// drawing (View::drawRect) counts as unchanged while its display generation is.
class DisplayList {
public:
    struct Save {
        friend bool operator==(const Save&, const Save&) = default;
    };
    struct Restore {
        friend bool operator==(const Restore&, const Restore&) = default;
    };
    struct Transform {
        AffineTransform transform;
        friend bool operator==(const Transform&, const Transform&) = default;
    };
    // Rectangles with a corner radius (0: square corners).
    struct Clip {
        Rect rect;
        double radius;
        friend bool operator==(const Clip&, const Clip&) = default;
    };
    struct BeginLayer {
        double alpha;
        friend bool operator==(const BeginLayer&, const BeginLayer&) = default;
    };
    struct EndLayer {
        friend bool operator==(const EndLayer&, const EndLayer&) = default;
    };
    struct Fill {
        Rect rect;
        double radius;
        Color color;
        friend bool operator==(const Fill&, const Fill&) = default;
    };
    // Centred on the rectangle's outline.
    struct Stroke {
        Rect rect;
        double radius;
        Color color;
        double width;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };
    struct FillPath {
        Path path;
        Color color;
        friend bool operator==(const FillPath&, const FillPath&) = default;
    };
    struct StrokePath {
        Path path;
        Color color;
        double width;
        friend bool operator==(const StrokePath&, const StrokePath&) = default;
    };
    // The blurred shadow a rounded rectangle casts.
    struct Shadow {
        Rect rect;
        double radius;
        Color color;
        Size offset;
        double blur;
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };
    struct Picture {
        ImagePtr image;
        Rect rect;
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    struct Text {
        PlacedText piece;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // A view's own drawing, clipped to `rect` (its bounds).
    struct Custom {
        std::weak_ptr<const View> view;
        std::uint64_t generation;
        Rect rect;
        friend bool operator==(const Custom& a, const Custom& b) {
            return !a.view.owner_before(b.view) && !b.view.owner_before(a.view) &&
                   a.generation == b.generation && a.rect == b.rect;
        }
    };
    using Op = std::variant<Save, Restore, Transform, Clip, BeginLayer, EndLayer, Fill, Stroke,
                            FillPath, StrokePath, Shadow, Picture, Text, Custom>;

    // Steps a view and its subviews recorded that show something else as time passes with no
    // view changing (a running animation, a spinner, an animating image): recording that view
    // alone again later gives what they then show.
    struct Live {
        std::weak_ptr<const View> view;
        std::size_t begin = 0, end = 0;
    };

    void add(Op op) { ops_.push_back(std::move(op)); }
    void reserve(std::size_t steps) { ops_.reserve(steps); }
    const std::vector<Op>& ops() const { return ops_; }
    bool empty() const { return ops_.empty(); }
    // Something recorded shows differently from `time` on (the run loop's clock) with no change
    // to any view: an animation running, a spinner turning, the status bar's clock.
    void changesAt(double time) {
        if (!changesAt_ || time < *changesAt_) changesAt_ = time;
        ++changesNoted_;
    }
    // The earliest such time; none: the same views record the same list at any time.
    std::optional<double> nextChange() const { return changesAt_; }
    // How many changes were noted so far (each changesAt).
    std::uint64_t changesNoted() const { return changesNoted_; }
    // A change from `time` on that no live part holds (the status bar's clock, a changing view
    // that a clip passed over): from then on only a whole new recording shows the present.
    void wholeChangesAt(double time) {
        changesAt(time);
        if (!wholeChangesAt_ || time < *wholeChangesAt_) wholeChangesAt_ = time;
    }
    std::optional<double> wholeChange() const { return wholeChangesAt_; }
    // The steps from `begin` on are `view`'s live part; live parts within them are part of it.
    void markLive(std::weak_ptr<const View> view, std::size_t begin) {
        std::erase_if(live_, [begin](const Live& part) { return part.begin >= begin; });
        live_.push_back({std::move(view), begin, ops_.size()});
    }
    const std::vector<Live>& live() const { return live_; }
    // Puts `parts[i]` (what the view of live part i records now, alone) in place of each live
    // part, and their live parts and changes in place of those of the parts replaced. Returns
    // where each now lies.
    struct Replaced {
        std::size_t begin, end;
    };
    std::vector<Replaced> replaceLiveParts(std::vector<DisplayList> parts);
    friend bool operator==(const DisplayList& a, const DisplayList& b) { return a.ops_ == b.ops_; }

private:
    std::vector<Op> ops_;
    std::optional<double> changesAt_;
    std::optional<double> wholeChangesAt_;
    std::uint64_t changesNoted_ = 0;
    std::vector<Live> live_;
};

}  // namespace sys
