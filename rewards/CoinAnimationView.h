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
// window; after kShownDuration it fades out in kFadeDuration and removes itself. A tap
// removes it at once.
class CoinAnimationView : public sys::View {
public:
    static constexpr double kDropDuration = 0.5;
    // The coins' flights, the bag and the rising label, until the whole view fades.
    static constexpr double kShownDuration = 2.99;
    static constexpr double kFadeDuration = 1.0;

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
