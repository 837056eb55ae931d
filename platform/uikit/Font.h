#pragma once

#include <string>
#include <string_view>

#include "platform/uikit/Geometry.h"

namespace sys {

struct Font {
    std::string name = "System";
    double pointSize = 17;
    bool bold = false;
    bool italic = false;

    static Font system(double size) { return {"System", size, false}; }
    static Font boldSystem(double size) { return {"System-Bold", size, true}; }
    static Font italicSystem(double size) { return {"System-Italic", size, false, true}; }
    static Font named(std::string name, double size) { return {std::move(name), size, false}; }

    double lineHeight() const { return pointSize * 1.2; }

    // The one text-measuring function: the size `text` takes with `font`, wrapped within
    // `maxSize.width` (0 or less: unbounded) and cut at `maxSize.height` (0 or less: unbounded).
    // A deterministic metric (TextLayout): printable ASCII advances as the font draws it
    // ("x" 0.5 x size, "m" 0.896 x), other characters (CJK, emoji) 1.0 x size, a line is
    // 1.2 x size high plus `lineSpacing` between lines; "\n" breaks lines.
    static Size measure(std::string_view text, const Font& font, Size maxSize = {},
                        double lineSpacing = 0);

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace sys
