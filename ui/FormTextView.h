#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class Label;
}

// A selectable chip: a framed label whose background and text colours follow its selected
// state. A tap selects it (and, with enableCancle, a second tap deselects it) and reports the
// change through the block.
class FormTextView : public sys::View {
public:
    // (tagID, the label's text, selected) after a tap changed the state.
    using Block =
        std::function<void(const std::string& tagID, const std::string& text, bool selected)>;

    FormTextView() : FormTextView(sys::Rect{}) {}
    // The label fills the chip's bounds from now on; nothing lays it out again.
    explicit FormTextView(sys::Rect frame);

    // Label and border styling; each colour setter restyles at once.
    sys::Color bgNormalColor() const { return bgNormalColor_; }
    void setBgNormalColor(sys::Color color);
    sys::Color bgSelColor() const { return bgSelColor_; }
    void setBgSelColor(sys::Color color);
    sys::Color textNormalColor() const { return textNormalColor_; }
    void setTextNormalColor(sys::Color color);
    sys::Color textSelColor() const { return textSelColor_; }
    void setTextSelColor(sys::Color color);
    // The colour of the label's 0.5-point border.
    sys::Color formColor() const { return formColor_; }
    void setFormColor(sys::Color color);
    std::int64_t fontSize() const { return fontSize_; }
    void setFontSize(std::int64_t size);
    std::string text() const;
    void setText(std::string text);
    const std::string& tagID() const { return tagID_; }
    void setTagID(std::string tagID) { tagID_ = std::move(tagID); }
    bool enableCancle() const { return enableCancle_; }
    void setEnableCancle(bool enable) { enableCancle_ = enable; }
    bool enableTouch() const { return isUserInteractionEnabled(); }
    void setEnableTouch(bool enable) { setUserInteractionEnabled(enable); }
    // Rounded ends: YES sets the corner radius to half the label's height; NO keeps the radius.
    bool circle() const { return circle_; }
    void setCircle(bool circle);
    bool isSel() const { return isSel_; }
    // Stores the state without restyling.
    void setIsSel(bool isSel) { isSel_ = isSel; }
    // Stores the state and restyles.
    void viewIsSelected(bool selected);
    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }
    const std::shared_ptr<sys::Label>& label() const { return label_; }

    // Font, alignment and border of the label, then its colours.
    void refreshLabel();
    // The colours of the selected or the normal state.
    void refreshLabelState();

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    sys::Color bgNormalColor_ = sys::Color::whiteColor();
    sys::Color bgSelColor_ = sys::Color::black();
    sys::Color textNormalColor_ = sys::Color::black();
    sys::Color textSelColor_ = sys::Color::whiteColor();
    sys::Color formColor_ = sys::Color::black();
    std::int64_t fontSize_ = 14;
    std::string tagID_;
    bool enableCancle_ = false;
    bool circle_ = false;
    bool isSel_ = false;
    Block block_;
    std::shared_ptr<sys::Label> label_;
};
