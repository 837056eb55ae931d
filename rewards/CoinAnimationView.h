#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The points award: a coin drops in with "积分 +<points>" and a title beneath, over the whole
// window, until the user taps it.
class CoinAnimationView : public sys::View {
public:
    static constexpr double kDropDuration = 0.5;

    explicit CoinAnimationView(sys::Rect frame);

    void showCoinAnimationWithAwardNumber(const std::string& points, const std::string& title);

    const std::shared_ptr<sys::Label>& pointsLabel() const { return pointsLabel_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    std::shared_ptr<sys::ImageView> coin_;
    std::shared_ptr<sys::Label> pointsLabel_;
    std::shared_ptr<sys::Label> titleLabel_;
};
