/*
 * Fits a label to its current text, by height alone or by line spacing; both functions read that
 * text, so set it first.
 */
#include "ui/UILabel_VerticalAlignment.h"

namespace {

constexpr std::int64_t kAlignTop = 0;

}  // namespace

void verticalAligent(sys::Label& label, std::int64_t alignment, double maxHeight) {
    if (alignment != kAlignTop) return;
    sys::Rect frame = label.frame();
    // Only the height is replaced: origin and width stay, so the label grows or shrinks at its
    // bottom edge.
    frame.size.height =
        sys::Font::measure(label.text(), label.font(), {frame.width(), maxHeight}).height;
    label.setFrame(frame);
}

void setLineSpacing(sys::Label& label, std::int64_t spacing) {
    if (label.text().empty()) return;
    sys::AttributedString text(label.text());
    text.setLineSpacing(static_cast<double>(spacing));
    label.setAttributedText(std::move(text));
    label.sizeToFit();
}
