#pragma once

#include <memory>

#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/TextBlock.h"

namespace sys {

// Draws placed text with pango in the bundled font ("WenQuanYi Micro Hei", every font name maps
// to it; bold fonts are emboldened): the real glyphs on the line's baseline, squeezed
// horizontally into the piece's box when they are wider than the metric measured, so they never
// leave the frame the layout gave them. Shaped text is kept for reuse. Main thread only.
class TextPainter {
public:
    static constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    void draw(BitmapContext& context, const PlacedText& piece);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sys
