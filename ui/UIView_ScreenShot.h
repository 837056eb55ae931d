#pragma once

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

// A picture of the view and what it shows, of the view's size at one pixel per point, on a
// transparent ground: the input of the blurred backgrounds of panels.
sys::ImagePtr screenShotForBlur(const sys::View& view);
