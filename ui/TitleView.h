#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The navigation-bar title of the goods and omnibus lists: a rounded, bordered capsule holding
// the title and a small down arrow, centred and as wide as margin + title + 5 + arrow + margin.
// Any touch that ends on it calls the block with `status`. Older systems lay it out by their own
// rules (see Layout), chosen by the system version.
class TitleView : public sys::View {
public:
    using TapBlock = std::function<void(bool status)>;

    static constexpr double kLayoutMargin = 8;
    static constexpr double kArrowGap = 5;
    // The extra inset of the title on systems without anchored layout margins.
    static constexpr double kOldSystemInset = 10;

    enum class Layout {
        Anchored,   // 9 and later: title and arrow at the capsule's layout margins
        Margins,    // 8: margins without anchors; the title starts 10 points further in
        NoMargins,  // before 8: 10-point insets, the capsule no wider than the view, italic
    };
    // The layout the running system's version asks for.
    static Layout layoutForSystem();

    TitleView(sys::Rect frame, TapBlock block);

    void setTitle(const std::string& title);

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::ImageView>& arrowIV() const { return arrowIV_; }
    const TapBlock& block() const { return block_; }
    void setBlock(TapBlock block) { block_ = std::move(block); }
    bool status() const { return status_; }
    void setStatus(bool status) { status_ = status; }
    // The capsule around the title and the arrow.
    const sys::ViewPtr& capsule() const { return capsule_; }

    void layoutSubviews() override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    TapBlock block_;
    Layout layout_;
    bool status_ = false;
    sys::ViewPtr capsule_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::ImageView> arrowIV_;
};
