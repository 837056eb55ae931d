#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/uikit/Geometry.h"

class AHKSlider;

// One of the three body-size sliders: its bounds and its thumb picture.
struct SizeSliderRange {
    double minimum;
    double maximum;
    const char* thumbImage;

    double middle() const { return (minimum + maximum) / 2; }
};

// The body-size sliders that the size panel and the man's size editor share: height (cm),
// weight (kg) and year of birth, each a precision slider of 164 x 40 points with a 2-point
// track, showing and storing whole numbers.
class SizeSlider {
public:
    static constexpr double kWidth = 164;
    static constexpr double kHeight = 40;
    static constexpr SizeSliderRange kHeightRange{140, 200, "circle_black_cm"};
    static constexpr SizeSliderRange kWeightRange{50, 110, "circle_black_kg"};
    static constexpr SizeSliderRange kYearRange{1970, 2000, "circle_black_year"};
    // The three in their order on screen, and the keys their values travel under ("age" holds
    // the year of birth).
    static constexpr std::array<SizeSliderRange, 3> kRanges{kHeightRange, kWeightRange, kYearRange};
    static constexpr std::array<const char*, 3> kKeys{"height", "weight", "age"};

    // A slider of the range, its centre at `center`, standing at the middle of its range.
    static std::shared_ptr<AHKSlider> make(const SizeSliderRange& range, sys::Point center);
    // The value rounded to the nearest whole number, halves away from zero, without decimals.
    static std::string valueText(double value);
    // A stored text as a slider value: empty or non-numeric texts read as 0.
    static double numberValue(const std::string& text);
};
