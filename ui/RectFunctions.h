#pragma once

#include "platform/uikit/Geometry.h"

// Rectangles changed in one value; each returns a new rectangle.
sys::Rect RectWithWidth(const sys::Rect& rect, double width);
// The same right edge with the new width.
sys::Rect RectWithWidthKeepingRight(const sys::Rect& rect, double width);
sys::Rect RectMovedUp(const sys::Rect& rect, double distance);
sys::Rect RectMovedDown(const sys::Rect& rect, double distance);
sys::Rect RectMovedLeft(const sys::Rect& rect, double distance);
sys::Rect RectMovedRight(const sys::Rect& rect, double distance);
