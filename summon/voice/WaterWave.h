#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/View.h"

// The ripples of the hold-to-record controls: three rings with the picture "WaterWave.png" in
// `holder`, each fading in (0.3 s), fading out (1.5 s) and growing from scale 1 to `toScale`
// over one 1.8-second cycle without end, a third of a cycle after the one before.
void waterWaveStart(sys::View& holder, sys::Rect ringFrame, double toScale);
// Takes every ring out of `holder`.
void waterWaveEnd(sys::View& holder);
