#pragma once

#include "platform/uikit/View.h"

// Frame accessors on every view. Each setter keeps the other frame values (or the other
// centre coordinate) and so moves or resizes the view.
double x(const sys::View& view);
void setX(sys::View& view, double x);
double y(const sys::View& view);
void setY(sys::View& view, double y);
double width(const sys::View& view);
void setWidth(sys::View& view, double width);
double height(const sys::View& view);
void setHeight(sys::View& view, double height);
sys::Size size(const sys::View& view);
void setSize(sys::View& view, sys::Size size);
sys::Point origin(const sys::View& view);
void setOrigin(sys::View& view, sys::Point origin);
double centerX(const sys::View& view);
void setCenterX(sys::View& view, double centerX);
double centerY(const sys::View& view);
void setCenterY(sys::View& view, double centerY);

// Read-only edges.
double left(const sys::View& view);
double top(const sys::View& view);
double right(const sys::View& view);
double bottom(const sys::View& view);
