/*
 * Styles one floating text and works out its starting place from a random height, the view's size
 * and the height of the text before.
 */
#include "ui/WSBulletLabel.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/Random.h"

WSBulletLabel::WSBulletLabel() {
    setTextColor(sys::Color::rgb255(0, 174, 230));
    setBackgroundColor(sys::Color::clear());
    setFont(sys::Font::system(20));
}

void WSBulletLabel::sizeToFitSuperFrame(sys::Rect superFrame, double frontCenterY) {
    const sys::Size measured = sys::Font::measure(text(), font(), {1000, 20});
    const double w = std::ceil(measured.width);
    const double h = std::ceil(measured.height);
    setBounds({0, 0, w, h});

    const double viewHeight = superFrame.height();
    // A view less than half a point high has one height to offer.
    const auto heights = static_cast<std::uint32_t>(std::max(0.0, std::round(viewHeight)));
    // Gives 0 up to one less than the rounded view height; the guard avoids a remainder by zero.
    const double r = heights > 0 ? static_cast<double>(sys::Random::uniform32() % heights) : 0;
    double centerY = r;
    // With h 24 in a view 200 high, 5 becomes 17 and 195 becomes 183.
    if (r < h / 2) {
        centerY += h / 2;
    } else if (r > viewHeight - h / 2) {
        centerY -= h / 2;
    }
    // Less than one height from the text before: 110 against 100 moves up to 62.
    if (std::fabs(centerY - frontCenterY) < h) {
        centerY += centerY >= viewHeight / 2 ? -2 * h : 2 * h;
    }
    setCenter({superFrame.width() + w / 2, centerY});
}
