/*
 * Fixes the bar's fitting height and ignores the offered size.
 */
#include "ui/QYProgressView.h"

sys::Size QYProgressView::sizeThatFits(sys::Size size) const {
    (void)size;
    return {frame().width(), 15};
}
