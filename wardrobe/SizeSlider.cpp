/*
 * Builds the body-size sliders from a range and a centre point, and converts between their values
 * and the texts that are stored and shown.
 */
#include "wardrobe/SizeSlider.h"

#include <cmath>

#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Image.h"
#include "ui/AHKSlider.h"

std::shared_ptr<AHKSlider> SizeSlider::make(const SizeSliderRange& range, sys::Point center) {
    // The frame starts half a size before the centre: a centre of (100, 50) gives an origin of
    // (18, 30).
    auto slider = std::make_shared<AHKSlider>(
        sys::Rect{center.x - kWidth / 2, center.y - kHeight / 2, kWidth, kHeight}, 2);
    slider->setMinimumValue(range.minimum);
    slider->setMaximumValue(range.maximum);
    const auto thumb = sys::Image::named(range.thumbImage);
    slider->setThumbImage(thumb, sys::ControlState::Normal);
    slider->setThumbImage(thumb, sys::ControlState::Highlighted);
    slider->setMinimumTrackTintColor(sys::Color::black());
    slider->setMaximumTrackTintColor(sys::Color::black());
    slider->setValue(range.middle(), false);
    return slider;
}

std::string SizeSlider::valueText(double value) {
    // Halves move away from zero: 72.5 becomes "73" and 175.5 becomes "176".
    return std::to_string(std::lround(value));
}

double SizeSlider::numberValue(const std::string& text) {
    return sys::TextNumbers::doubleValue(text);
}
