/*
 * Declares the footer that asks for more brands, together with the delegate it reports to. The
 * footer changes nothing itself: a touch only hands it to the delegate, which decides what to
 * list.
 */
#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class GoodsFilterFooterMoreView;

class GoodsFilterFooterMoreViewDelegate {
public:
    virtual ~GoodsFilterFooterMoreViewDelegate() = default;
    // The empty default lets a delegate leave the click unhandled.
    virtual void goodsFilterFooterMoreViewClick(GoodsFilterFooterMoreView& footer) { (void)footer; }
};

// The "显示更多" footer under the brands: a touch on it lists more brands.
class GoodsFilterFooterMoreView : public sys::CollectionReusableView {
public:
    static constexpr const char* kMoreText = "显示更多";

    explicit GoodsFilterFooterMoreView(sys::Rect frame);

    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    void setDelegate(std::weak_ptr<GoodsFilterFooterMoreViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::shared_ptr<sys::Label> label_;
    std::shared_ptr<sys::ImageView> arrow_;
    // Held weakly, so the footer neither keeps its delegate alive nor forms an ownership cycle
    // with it.
    std::weak_ptr<GoodsFilterFooterMoreViewDelegate> delegate_;
};
