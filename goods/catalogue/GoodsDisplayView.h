#pragma once

#include <memory>

#include "ui/QYAnimationView.h"

class GoodsCategoryView;
class GoodsCategoryViewDelegate;
namespace sys {
class Button;
}

// The overlay a goods list drops down over itself: a "回到全部" bar above the category
// chooser, over a dimmed screen. Every choice, "回到全部" included, reaches the list from the
// chooser. Made with sys::View::make.
class GoodsDisplayView : public QYAnimationView {
public:
    static constexpr const char* kAllTitle = "回到全部";
    static constexpr double kBarHeight = 35;
    static constexpr double kChooserHeight = 387;

    explicit GoodsDisplayView(sys::Rect frame);

    // The chooser's delegate; the overlay keeps none.
    void setDelegate(std::weak_ptr<GoodsCategoryViewDelegate> delegate);
    // Hands the chooser the entry "全部" (no tid).
    void onClickAll();

    const std::shared_ptr<sys::View>& alphaView() const { return alphaView_; }
    const std::shared_ptr<GoodsCategoryView>& categoryView() const { return categoryView_; }
    const std::shared_ptr<sys::Button>& allButton() const { return allButton_; }

    // The dimming shows once the overlay is down and goes before it slides up.
    void viewWillApper(bool animated) override;
    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;
    // A touch that ends on the dimmed area below the chooser hides the overlay.
    void touchesEnded(const std::vector<sys::Touch>& touches) override;

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::View> alphaView_;
    std::shared_ptr<GoodsCategoryView> categoryView_;
    std::shared_ptr<sys::Button> allButton_;
};
