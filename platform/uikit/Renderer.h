#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/DisplayList.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PlacedList.h"

namespace sys {

class View;

// Draws view trees into pixels. Each view shows, in order: its layer's shadow, its background
// (with the layer's corner radius), its layer's picture, what its class shows (images, text,
// the controls' flat looks), its own drawing (View::drawRect), its subviews, then the layer's
// border; alpha applies to the view and its subviews as one group, `clipsToBounds` clips all of
// it to the rounded bounds, and while an animation runs the view is drawn where it presents.
//
// Recording and drawing are apart: `record` turns a tree into a DisplayList (no pixels), `play`
// draws a list. A renderer keeps converted pictures and shaped text between frames; use one per
// place that draws repeatedly. A view's own drawing (View::drawRect) is also tried out, once
// per display generation, where nothing is painted, to learn whether it paints at all before
// the view is first placed: what it paints depends on the view's state alone. Main thread only.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // What `view` and its subviews show, in the view's bounds coordinates (hidden: nothing;
    // its alpha applies).
    DisplayList record(const View& view) const;
    // What the screen shows, in screen points: a black ground, every visible window of the
    // application lowest level first, the status bar unless it is hidden, and the on-screen
    // keyboard while it is up.
    DisplayList recordScreen() const;
    // Whether what a screen's list (recordScreen's, earlier) shows now is recorded by its live
    // parts alone, when only time has passed since it was recorded (no view, window or setting
    // changed): their views are all there and nothing else in it changes by now.
    bool canRecordLivePartsOf(const DisplayList& screen) const;
    // What each live part of a screen's list records now, from its view alone (see
    // DisplayList::replaceLiveParts).
    std::vector<DisplayList> recordLiveParts(const DisplayList& screen) const;
    // Draws a list over what the context holds, through its current transform and clip.
    void play(const DisplayList& list, BitmapContext& context);
    // A list placed on this context's canvas (PlacedList's `toPixels` is the context's
    // transform to pixels), all of it or only inside `only` (canvas pixels): what lies wholly
    // outside is not drawn at all, and nothing is drawn outside.
    void play(const PlacedList& placed, BitmapContext& context);
    void play(const PlacedList& placed, BitmapContext& context, std::span<const PixelRect> only);
    // A list placed on a canvas, knowing which views' own drawing paints nothing at their
    // generation (a view not met yet at it has its drawRect tried out where nothing is painted).
    PlacedList place(DisplayList list, const AffineTransform& toPixels) const;
    // Puts what each live part records now in its place in a placed list, placing only what
    // changed where it can (PlacedList::replaceLiveParts).
    std::vector<DisplayList::Replaced> placeLiveParts(PlacedList& placed,
                                                      std::vector<DisplayList> parts) const;
    // Counts what the renderer learnt while drawing about views that draw themselves: a list
    // placed before it changed is worth placing again.
    std::uint64_t lessonsLearnt() const;
    // Lets go of the pictures converted for drawing that `onScreen` does not show (a screen
    // left behind keeps its images, but not a second copy of each made for the canvas); they
    // are converted again when shown again.
    void keepOnlyPicturesOf(const DisplayList& onScreen);
    // How many converted pictures are kept.
    std::size_t picturesKept() const;
    // From points to the pixels of the context's canvas, as it draws now.
    static AffineTransform toPixels(const BitmapContext& context);

    // A picture of `view`: its bounds at `scale` pixels per point, on a transparent ground.
    ImagePtr snapshot(const View& view, double scale);
    // The screen (Screen::main()) at `scale`.
    ImagePtr screenshot(double scale);

private:
    PlacedList::PaintsNothing paintsNothing() const;
    void playSteps(const PlacedList& placed, BitmapContext& context,
                   std::span<const PixelRect> only);

    struct Caches;
    std::unique_ptr<Caches> caches_;
};

}  // namespace sys
