#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/uikit/DisplayList.h"

namespace sys {

// A rectangle of whole pixels of a canvas.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t{width} * height; }
    bool contains(const PixelRect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A display list laid on a canvas of one scale: the pixels each step can paint, and how its
// states nest. With it a renderer skips what cannot show (fills painted over later or equal to
// what they cover, state saves around nothing, whole views outside the part being drawn), and
// two frames tell where their pixels can differ.
class PlacedList {
public:
    // Whether a view's own drawing is known to paint nothing (a renderer that drew it knows).
    using PaintsNothing = std::function<bool(const DisplayList::Custom&)>;

    PlacedList();
    // `toPixels`: from the list's points to the canvas's pixels (the canvas's scale, and any
    // transform it draws through).
    PlacedList(DisplayList list, const AffineTransform& toPixels,
               const PaintsNothing& paintsNothing = {});
    // Places a list it does not keep: the list must outlive it.
    static PlacedList borrowing(const DisplayList& list, const AffineTransform& toPixels,
                                const PaintsNothing& paintsNothing = {});

    const DisplayList& list() const { return *list_; }
    const AffineTransform& toPixels() const { return toPixels_; }
    // Gives up the list (moved out when this holds the only copy): nothing is placed any more.
    DisplayList takeList();
    // Puts what each live part records now in its place (DisplayList::replaceLiveParts) and
    // places the list again. Only the parts' own steps are placed when each part has steps of
    // the same kinds as before, paints no fill, lies in no layer, and no fill after it lies
    // where it was or is (no other step's placing then depends on it); else the whole list.
    // The scopes around a part placed alone keep what they reached and add what it reaches.
    std::vector<DisplayList::Replaced> replaceLiveParts(std::vector<DisplayList> parts,
                                                        const PaintsNothing& paintsNothing = {});
    // How many steps the last placing placed: the whole list's, or the live parts' alone.
    std::size_t stepsPlaced() const { return stepsPlaced_; }
    // The pixels (canvas coordinates, not rounded) the steps [begin, end) can paint.
    Rect reach(std::size_t begin, std::size_t end) const;

    // Pixel rectangles of `canvas` outside which `after` paints every pixel as `before` does
    // (both drawn over the same pixels); the whole canvas when they differ too much to tell.
    // Nothing when the lists are equal.
    static std::vector<PixelRect> changedPixels(const PlacedList& before, const PlacedList& after,
                                                PixelRect canvas);
    // Pixel rectangles of `canvas` that hold the boxes (canvas pixels, not rounded) with the
    // margin changedPixels gives; the whole canvas when they cover more than half of it.
    static std::vector<PixelRect> pixelsAround(const std::vector<Rect>& boxes, PixelRect canvas);

    // What the renderer reads of each step.
    struct Step {
        // Pixels (canvas coordinates, not rounded) the step can paint: a drawing step's marks,
        // a save's or layer's whole scope, nothing for the other steps.
        Rect box;
        // A save or layer: the index of its restore or end.
        std::uint32_t end = 0;
        // Its place in the nesting of transforms, clips and layers (for comparing frames).
        std::uint32_t state = 0;
        // A save or restore: whether the pair encloses a transform or clip of its own. A fill:
        // whether it shows at all.
        bool needed = true;
    };
    const std::vector<Step>& steps() const { return steps_; }
    // A fill of which only these pixel rectangles show (the rest is painted over later).
    const std::vector<PixelRect>* visiblePartOf(std::size_t fill) const;
    // A translucent fill laid wholly over one opaque colour: the opaque colour they make there,
    // painted instead (no blending, and what lies beneath need not be painted first).
    const Color* opaqueColourOf(std::size_t fill) const;

private:
    struct Node {
        std::uint32_t parent;
        std::uint32_t op;
        std::size_t hash;
    };
    struct FillPlace;
    static std::vector<FillPlace> fillPlaces(const DisplayList& list,
                                             const AffineTransform& toPixels);
    void place(const PaintsNothing& paintsNothing);
    struct Scope;
    struct Walk;
    // Places the steps [begin, end) from where `walk` stands, as the whole list's placing does,
    // the states it enters taking the nodes from `walk`'s next one on. False where it stops: at
    // a restore with nothing saved, or, with `exactFillStops`, at a fill laid exactly.
    bool placeSteps(std::size_t begin, std::size_t end, Walk& walk,
                    const PaintsNothing& paintsNothing, bool exactFillStops);
    // Whether replaceLiveParts may place `parts` alone.
    bool canPlaceAlone(const std::vector<DisplayList>& parts) const;
    // Places the steps [begin, end) again, as place() would (the list's other steps unchanged);
    // false, half done, when a fill among them is laid exactly (it takes part in others').
    bool placeAlone(std::size_t begin, std::size_t end, const PaintsNothing& paintsNothing);
    void dropFillsEqualToWhatTheyCover(std::vector<FillPlace>& fills);
    void dropFillsPaintedOver(const std::vector<FillPlace>& fills);
    bool sameState(std::uint32_t mine, const PlacedList& other, std::uint32_t theirs) const;
    bool sameStep(std::size_t mine, const PlacedList& other, std::size_t theirs) const;
    // The steps two frames compare: everything that paints, and layer bounds.
    std::vector<std::uint32_t> comparedSteps() const;

    std::shared_ptr<DisplayList> owned_;
    const DisplayList* list_;
    AffineTransform toPixels_;
    std::vector<Step> steps_;
    std::vector<Node> nodes_;
    std::unordered_map<std::size_t, std::vector<PixelRect>> visibleParts_;
    std::unordered_map<std::size_t, Color> opaqueColours_;
    // Per step, the save or layer whose scope holds it; kNoScope at the top.
    static constexpr std::uint32_t kNoScope = 0xFFFFFFFF;
    std::vector<std::uint32_t> scopeOf_;
    // The fills whose placing looks at what was drawn below them, with the pixels they cover.
    std::vector<std::pair<std::size_t, PixelRect>> fillsOverDrawn_;
    // The fills laid exactly (fillPlaces), in order.
    std::vector<std::size_t> exactFills_;
    std::size_t stepsPlaced_ = 0;
};

}  // namespace sys
