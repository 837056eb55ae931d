/*
 * Returns changed copies of a rectangle, leaving the argument as it was.
 */
#include "ui/RectFunctions.h"

sys::Rect RectWithWidth(const sys::Rect& rect, double width) {
    return {rect.x(), rect.y(), width, rect.height()};
}

sys::Rect RectWithWidthKeepingRight(const sys::Rect& rect, double width) {
    // Narrowing a width of 100 at x 10 to 60 gives x 50, so the right edge stays at 110.
    return {rect.x() + rect.width() - width, rect.y(), width, rect.height()};
}

sys::Rect RectMovedUp(const sys::Rect& rect, double distance) {
    // Moving up subtracts, because y grows downwards.
    return rect.offsetBy(0, -distance);
}

sys::Rect RectMovedDown(const sys::Rect& rect, double distance) {
    return rect.offsetBy(0, distance);
}

sys::Rect RectMovedLeft(const sys::Rect& rect, double distance) {
    return rect.offsetBy(-distance, 0);
}

sys::Rect RectMovedRight(const sys::Rect& rect, double distance) {
    return rect.offsetBy(distance, 0);
}
