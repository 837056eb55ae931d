/*
 * Reads and changes single parts of a view's geometry. The frame setters read the current frame,
 * replace one part and write the whole back through setFrame, while the centre setters do the same
 * through setCenter. Nothing is stored here, so each getter reflects the view as it is at the
 * call.
 */
#include "ui/UIView_Frame.h"

double x(const sys::View& view) {
    return view.frame().x();
}

void setX(sys::View& view, double x) {
    const sys::Rect f = view.frame();
    view.setFrame({x, f.y(), f.width(), f.height()});
}

double y(const sys::View& view) {
    return view.frame().y();
}

void setY(sys::View& view, double y) {
    const sys::Rect f = view.frame();
    view.setFrame({f.x(), y, f.width(), f.height()});
}

double width(const sys::View& view) {
    return view.frame().width();
}

void setWidth(sys::View& view, double width) {
    const sys::Rect f = view.frame();
    view.setFrame({f.x(), f.y(), width, f.height()});
}

double height(const sys::View& view) {
    return view.frame().height();
}

void setHeight(sys::View& view, double height) {
    const sys::Rect f = view.frame();
    view.setFrame({f.x(), f.y(), f.width(), height});
}

sys::Size size(const sys::View& view) {
    return view.frame().size;
}

void setSize(sys::View& view, sys::Size size) {
    view.setFrame({view.frame().origin, size});
}

sys::Point origin(const sys::View& view) {
    return view.frame().origin;
}

void setOrigin(sys::View& view, sys::Point origin) {
    view.setFrame({origin, view.frame().size});
}

double centerX(const sys::View& view) {
    return view.center().x;
}

void setCenterX(sys::View& view, double centerX) {
    view.setCenter({centerX, view.center().y});
}

double centerY(const sys::View& view) {
    return view.center().y;
}

void setCenterY(sys::View& view, double centerY) {
    view.setCenter({view.center().x, centerY});
}

double left(const sys::View& view) {
    return x(view);
}

double top(const sys::View& view) {
    return y(view);
}

// The edge is the first coordinate past the view: x 1 and width 7 give 8.
double right(const sys::View& view) {
    return x(view) + width(view);
}

double bottom(const sys::View& view) {
    return y(view) + height(view);
}
