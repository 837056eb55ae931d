#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/uikit/Geometry.h"

namespace sys {
class View;
}  // namespace sys

namespace journeys {

// What a person can read on the screen at one moment, taken from what the renderer draws
// (not from the views' text properties): each piece of text where it lands on screen, after
// the "…" of truncation, the clipping of its ancestors, its window and the screen, and under
// whatever is drawn above it. A piece is legible when it is drawn opaque enough to read and
// every point of its glyphs' body shows: inside its clip and not under a later opaque fill or
// an opaque part of a later picture.
//
// A view's text reads as the view holds it (newlines and all) when all of it is drawn and
// legible; otherwise it reads as the legible lines alone, as drawn (a cut line ends in "…"), so
// the whole text is not found where only part of it shows.
class ScreenReading {
public:
    // Reads the screen as the renderer would draw it now.
    ScreenReading();

    // The legible texts `view` draws itself (one per block of text it sets; a segmented control
    // sets one per segment), in drawing order; none when nothing of it can be read.
    const std::vector<std::string>& textsOf(const sys::View& view) const;
    bool reads(const sys::View& view, const std::string& text) const;
    // Every legible text of the views, in drawing order (the last drawn on top).
    const std::vector<std::string>& all() const { return all_; }

    // A legible text the screen draws outside every view (the status bar's clock, the
    // on-screen keyboard's keys), where it lands.
    struct Loose {
        sys::Rect box;
        std::string text;
    };
    const std::vector<Loose>& outsideViews() const { return outsideViews_; }

private:
    std::unordered_map<const sys::View*, std::vector<std::string>> texts_;
    std::vector<std::string> all_;
    std::vector<Loose> outsideViews_;
};

}  // namespace journeys
