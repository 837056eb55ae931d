/*
 * Builds outlines as a flat list of move, line, curve and close elements, and measures, transforms
 * and hit-tests them. The shapes are built from the basic verbs, which share one rule: a subpath
 * is open unless the list is empty or ends in a close, and a line or curve added without an open
 * one starts it first. Round shapes become cubic curves, and the inside test is done by Cairo.
 */
#include "platform/uikit/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/uikit/CairoSupport.h"

namespace sys {

void Path::moveTo(Point p) {
    elements_.push_back({Verb::Move, {p, {}, {}}});
}

bool Path::hasOpenSubpath() const {
    return !elements_.empty() && elements_.back().verb != Verb::Close;
}

Point Path::currentPoint() const {
    // Needs an open subpath, so callers check hasOpenSubpath() first: an empty list has no last
    // element, and a close carries no position.
    const Element& last = elements_.back();
    return last.verb == Verb::Curve ? last.points[2] : last.points[0];
}

void Path::lineTo(Point p) {
    if (!hasOpenSubpath()) {
        moveTo(p);
        return;
    }
    elements_.push_back({Verb::Line, {p, {}, {}}});
}

void Path::curveTo(Point control1, Point control2, Point end) {
    // With no subpath open, the curve starts at its own first control point.
    if (!hasOpenSubpath()) moveTo(control1);
    elements_.push_back({Verb::Curve, {control1, control2, end}});
}

void Path::close() {
    if (hasOpenSubpath()) elements_.push_back({Verb::Close, {}});
}

void Path::addRect(Rect rect) {
    const Rect r = rect.standardized();
    elements_.reserve(elements_.size() + 5);
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

Point Path::pointOnEllipse(Point center, double rx, double ry, double angle) {
    return {center.x + rx * std::cos(angle), center.y + ry * std::sin(angle)};
}

// Curves from the current point, which lies at `startAngle`. Each piece of at most a quarter
// turn is one cubic curve (the usual 4/3 tan(angle / 4) control distance, within a few
// thousandths of the radius of the true arc).
void Path::addEllipticArc(Point center, double rx, double ry, double startAngle, double endAngle) {
    auto at = [&](double angle) { return pointOnEllipse(center, rx, ry, angle); };
    const double sweep = endAngle - startAngle;
    // A full turn gives 4 pieces. The small subtraction keeps a rounding error just above 4 from
    // making a fifth, and the lower limit of 1 avoids dividing by zero for an empty sweep.
    const int pieces =
        std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // About 0.552 for a quarter turn. It has the sign of the step, so arcs with decreasing angles
    // also get their control points on the right side.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double a0 = startAngle + step * i, a1 = a0 + step;
        const Point p0 = at(a0), p1 = at(a1);
        // The control points lie on the tangents at the two ends, so neighbouring pieces join
        // without a corner.
        curveTo({p0.x - k * rx * std::sin(a0), p0.y + k * ry * std::cos(a0)},
                {p1.x + k * rx * std::sin(a1), p1.y - k * ry * std::cos(a1)}, p1);
    }
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle) {
    const Point start = pointOnEllipse(center, radius, radius, startAngle);
    if (!hasOpenSubpath()) {
        moveTo(start);
    } else if (currentPoint() != start) {
        lineTo(start);
    }
    addEllipticArc(center, radius, radius, startAngle, endAngle);
}

void Path::addRoundedRect(Rect rect, double radius) {
    const Rect r = rect.standardized();
    // A radius of 30 on a 100 by 40 rect becomes 20, where the arcs on each short side just meet;
    // larger ones would overlap.
    const double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (!(rad > 0)) {
        addRect(r);
        return;
    }
    constexpr double pi = std::numbers::pi;
    // A move, four quarter turns with the lines between them, and the close.
    elements_.reserve(elements_.size() + 10);
    // Starts at the right end of the top edge. The lines addArc() draws to each arc's start form
    // the right, bottom and left edges, and close() draws the top one.
    moveTo({r.maxX() - rad, r.minY()});
    addArc({r.maxX() - rad, r.minY() + rad}, rad, -pi / 2, 0);
    addArc({r.maxX() - rad, r.maxY() - rad}, rad, 0, pi / 2);
    addArc({r.minX() + rad, r.maxY() - rad}, rad, pi / 2, pi);
    addArc({r.minX() + rad, r.minY() + rad}, rad, pi, 3 * pi / 2);
    close();
}

void Path::addEllipse(Rect rect) {
    const Rect r = rect.standardized();
    moveTo(pointOnEllipse(r.center(), r.width() / 2, r.height() / 2, 0));
    addEllipticArc(r.center(), r.width() / 2, r.height() / 2, 0, 2 * std::numbers::pi);
    close();
}

Path Path::rect(Rect r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(Rect r, double radius) {
    Path p;
    p.addRoundedRect(r, radius);
    return p;
}

Path Path::ellipse(Rect r) {
    Path p;
    p.addEllipse(r);
    return p;
}

bool Path::contains(Point p, FillRule rule) const {
    if (elements_.empty()) return false;
    return cairo::pathContains(*this, p, rule);
}

Rect Path::boundingBox() const {
    // The box starts inside out, so the first point sets all four sides; if it is still inverted
    // at the end, there were no points and the result is an empty rect.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Element& e : elements_) {
        // A close has only zero points, which would wrongly stretch the box to the origin.
        const int count = e.verb == Verb::Curve ? 3 : e.verb == Verb::Close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            x0 = std::min(x0, e.points[i].x), y0 = std::min(y0, e.points[i].y);
            x1 = std::max(x1, e.points[i].x), y1 = std::max(y1, e.points[i].y);
        }
    }
    if (x0 > x1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::applying(const AffineTransform& t) const {
    Path out = *this;
    for (Element& e : out.elements_) {
        // Mapping the control points maps the whole curve exactly, because the transform is
        // affine.
        for (Point& p : e.points) p = t.apply(p);
    }
    return out;
}

}  // namespace sys
