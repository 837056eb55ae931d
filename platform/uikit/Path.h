#pragma once

#include <vector>

#include "platform/uikit/Geometry.h"

namespace sys {

// Which points a path's outline encloses: by the winding number (non-zero) or by the parity of
// crossings (even-odd, so an inner outline punches a hole).
enum class FillRule { NonZero, EvenOdd };

// An outline of straight segments in user coordinates. Curves (rounded corners, ellipses) are
// stored as short segments, fine enough for screen pixels at the sizes drawn here.
class Path {
public:
    struct Subpath {
        std::vector<Point> points;
        bool closed = false;
    };

    void moveTo(Point p);
    // Starts a new subpath at `p` when none is open.
    void lineTo(Point p);
    void close();
    // Closed subpaths, clockwise on screen from the top-left corner.
    void addRect(Rect rect);
    // The radius is limited to half the shorter side.
    void addRoundedRect(Rect rect, double radius);
    // The ellipse inscribed in `rect`.
    void addEllipse(Rect rect);

    static Path rect(Rect r);
    static Path roundedRect(Rect r, double radius);
    static Path ellipse(Rect r);

    bool isEmpty() const { return subpaths_.empty(); }
    const std::vector<Subpath>& subpaths() const { return subpaths_; }
    // Every subpath counts as closed for the inside test.
    bool contains(Point p, FillRule rule = FillRule::NonZero) const;
    Rect boundingBox() const;

    // Where the outline crosses the horizontal line at `y`, left to right, with +1 for an edge
    // going down and -1 going up. An edge counts from its upper end, not its lower one, so a
    // vertex shared by two edges is crossed once.
    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossingsAt(double y) const;
    static bool isInside(int winding, FillRule rule) {
        return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
    }
    Path applying(const AffineTransform& t) const;

private:
    void addArc(Point center, double rx, double ry, double startAngle, double endAngle);

    std::vector<Subpath> subpaths_;
};

}  // namespace sys
