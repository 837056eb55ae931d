/*
 * Takes the snapshot at a fixed scale of 1, independent of the screen's scale.
 */
#include "ui/UIView_ScreenShot.h"

#include "platform/uikit/ImageProcessing.h"

sys::ImagePtr screenShotForBlur(const sys::View& view) {
    return sys::snapshotImage(view, 1.0);
}
