#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class Label;
}

// A label in a box that sizes itself to its text within a maximum size, with optional rounded
// ends. It keeps its origin: the owner places it after setting the text.
class DynamicTextView : public sys::View {
public:
    // 2^63 points: no limit.
    static constexpr double kUnlimited = 9223372036854775808.0;

    DynamicTextView() : DynamicTextView(sys::Rect{}) {}
    explicit DynamicTextView(sys::Rect frame);

    // The text's bounding size drawn in the system font of `fontSize` within `maxSize`, not
    // rounded.
    static sys::Size cellSizeOfWord(const std::string& word, std::int64_t fontSize,
                                    sys::Size maxSize);

    // Shows the text and sizes the box: the measured text plus the left inset on both sides and
    // the top inset above and below, the label centred; rounded ends when `circle` is set.
    void setText(const std::string& text);
    void setTextColor(sys::Color color);
    void setBgColor(sys::Color color);
    // A 0.5-point border in the colour; none changes nothing.
    void setFormColor(std::optional<sys::Color> color);
    std::int64_t fontSize() const { return fontSize_; }
    void setFontSize(std::int64_t size);
    // These take effect at the next setText.
    sys::Size maxSize() const { return maxSize_; }
    void setMaxSize(sys::Size size) { maxSize_ = size; }
    // Only `left` (both sides) and `top` (above and below) count.
    sys::EdgeInsets insetEdge() const { return insetEdge_; }
    void setInsetEdge(sys::EdgeInsets insets) { insetEdge_ = insets; }
    bool circle() const { return circle_; }
    void setCircle(bool circle) { circle_ = circle; }

    const std::shared_ptr<sys::Label>& contentLabel() const { return contentLabel_; }

private:
    void setupView();

    std::shared_ptr<sys::Label> contentLabel_;
    std::int64_t fontSize_ = 14;
    sys::Size maxSize_{kUnlimited, kUnlimited};
    sys::EdgeInsets insetEdge_;
    bool circle_ = false;
};
