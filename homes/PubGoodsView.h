#pragma once

#include <memory>
#include <string>

#include "homes/PubGoodsViewDelegate.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class Label;
}  // namespace sys

// The pop-up that slides down over the goddess's home when she taps publish: a goods set
// (unlocked by the service for stylists) or a single goods. Each showing asks the service
// whether goods sets are unlocked and greys the choice out when not.
class PubGoodsView : public QYAnimationView {
public:
    static constexpr const char* kNibName = "PubGoodsView";
    static constexpr const char* kCheckPath = "/api/user/check_collocation";
    static constexpr const char* kUnlockedTitle = "发布商品集";
    static constexpr const char* kLockedTitle = "发布商品集(搭配师可解锁)";

    explicit PubGoodsView(sys::Rect frame);

    void afterInit() override;
    void viewWillApper(bool animated) override;
    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;

    // The stylist check.
    void requestData();
    void onClickFromSystem();
    void onClickFromCollection();

    // The goddess's points, as the last check that unlocked goods sets gave them.
    const std::string& point() const { return point_; }
    std::shared_ptr<PubGoodsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PubGoodsViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::shared_ptr<sys::View> displayView() const { return displayView_.lock(); }
    std::shared_ptr<sys::Label> alphaView() const { return alphaView_.lock(); }
    std::shared_ptr<sys::Button> pubGoodsesButton() const { return pubGoodsesButton_.lock(); }
    std::shared_ptr<sys::Button> pubGoodsButton() const { return pubGoodsButton_.lock(); }

private:
    void showUnlocked(bool unlocked);

    std::string point_;
    std::weak_ptr<sys::View> displayView_;
    std::weak_ptr<sys::Label> alphaView_;
    std::weak_ptr<sys::Button> pubGoodsesButton_;
    std::weak_ptr<sys::Button> pubGoodsButton_;
    std::weak_ptr<PubGoodsViewDelegate> delegate_;
};
