#pragma once

#include <vector>

#include "platform/uikit/Geometry.h"

namespace sys {

// Which points a path's outline encloses: by the winding number (non-zero) or by the parity of
// crossings (even-odd, so an inner outline punches a hole).
enum class FillRule { NonZero, EvenOdd };

// An outline of straight segments and cubic curves in user coordinates. Rounded corners and
// ellipses are exact curves, so they stay smooth at any scale.
class Path {
public:
    enum class Verb { Move, Line, Curve, Close };
    // A curve's element carries its two control points and then its end point.
    struct Element {
        Verb verb;
        Point points[3];
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(Point p);
    // Starts a new subpath at `p` when none is open.
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void close();
    // Closed subpaths, clockwise on screen from the top-left corner.
    void addRect(Rect rect);
    // The radius is limited to half the shorter side.
    void addRoundedRect(Rect rect, double radius);
    // The ellipse inscribed in `rect`.
    void addEllipse(Rect rect);
    // An arc of the circle around `center` from `startAngle` to `endAngle` (radians, positive
    // turns clockwise on screen), joined to the current point by a line.
    void addArc(Point center, double radius, double startAngle, double endAngle);

    static Path rect(Rect r);
    static Path roundedRect(Rect r, double radius);
    static Path ellipse(Rect r);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // Every subpath counts as closed for the inside test.
    bool contains(Point p, FillRule rule = FillRule::NonZero) const;
    // The box around every point of the outline, control points included.
    Rect boundingBox() const;
    Path applying(const AffineTransform& t) const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    static Point pointOnEllipse(Point center, double rx, double ry, double angle);
    void addEllipticArc(Point center, double rx, double ry, double startAngle, double endAngle);
    bool hasOpenSubpath() const;
    // The end of the last element of an open subpath.
    Point currentPoint() const;

    std::vector<Element> elements_;
};

}  // namespace sys
