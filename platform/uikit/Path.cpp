#include "platform/uikit/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sys {

namespace {

// Segments per quarter turn of a curve.
constexpr int kArcSegmentsPerQuarter = 24;

}  // namespace

void Path::moveTo(Point p) {
    subpaths_.push_back({{p}, false});
}

void Path::lineTo(Point p) {
    if (subpaths_.empty() || subpaths_.back().closed) {
        moveTo(p);
        return;
    }
    subpaths_.back().points.push_back(p);
}

void Path::close() {
    if (!subpaths_.empty()) subpaths_.back().closed = true;
}

void Path::addRect(Rect rect) {
    const Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addArc(Point center, double rx, double ry, double startAngle, double endAngle) {
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::abs(endAngle - startAngle) /
                                                   (std::numbers::pi / 2) * kArcSegmentsPerQuarter -
                                               1e-9)));
    for (int i = 0; i <= segments; ++i) {
        const double angle = startAngle + (endAngle - startAngle) * i / segments;
        lineTo({center.x + rx * std::cos(angle), center.y + ry * std::sin(angle)});
    }
}

void Path::addRoundedRect(Rect rect, double radius) {
    const Rect r = rect.standardized();
    const double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (!(rad > 0)) {
        addRect(r);
        return;
    }
    constexpr double pi = std::numbers::pi;
    moveTo({r.minX() + rad, r.minY()});
    addArc({r.maxX() - rad, r.minY() + rad}, rad, rad, -pi / 2, 0);
    addArc({r.maxX() - rad, r.maxY() - rad}, rad, rad, 0, pi / 2);
    addArc({r.minX() + rad, r.maxY() - rad}, rad, rad, pi / 2, pi);
    addArc({r.minX() + rad, r.minY() + rad}, rad, rad, pi, 3 * pi / 2);
    close();
}

void Path::addEllipse(Rect rect) {
    const Rect r = rect.standardized();
    moveTo({r.maxX(), r.midY()});
    addArc(r.center(), r.width() / 2, r.height() / 2, 0, 2 * std::numbers::pi);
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

std::vector<Path::Crossing> Path::crossingsAt(double y) const {
    std::vector<Crossing> crossings;
    for (const Subpath& sub : subpaths_) {
        const std::size_t n = sub.points.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = sub.points[i];
            const Point b = sub.points[(i + 1) % n];  // the last edge closes the outline
            if (a.y == b.y) continue;
            const bool down = b.y > a.y;
            const double top = down ? a.y : b.y, bottom = down ? b.y : a.y;
            if (y < top || y >= bottom) continue;
            const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            crossings.push_back({x, down ? 1 : -1});
        }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    return crossings;
}

bool Path::contains(Point p, FillRule rule) const {
    int winding = 0;
    for (const Crossing& c : crossingsAt(p.y)) {
        if (c.x > p.x) break;
        winding += c.direction;
    }
    return isInside(winding, rule);
}

Rect Path::boundingBox() const {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Subpath& sub : subpaths_) {
        for (const Point& p : sub.points) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    if (x0 > x1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::applying(const AffineTransform& t) const {
    Path out = *this;
    for (Subpath& sub : out.subpaths_) {
        for (Point& p : sub.points) p = t.apply(p);
    }
    return out;
}

}  // namespace sys
