#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// The points award over a dimmed screen: thirty coins fly up from below the screen in arcs and
// drop onto a coin bag, the bag fades in with its title, and "积分 +<points>" rises and fades;
// then the whole view fades out and removes itself. A tap removes it at once. The coins' random
// start points, landing points, arcs and sizes come from sys::Random.
class CoinAnimationView : public sys::View {
public:
    static constexpr int kCoinCount = 30;
    static constexpr double kCoinInterval = 0.01;
    static constexpr double kFlightDuration = 1.0;
    static constexpr double kBagDelay = 0.5;
    static constexpr double kBagFadeIn = 0.5;
    static constexpr double kLabelRise = 0.5;
    static constexpr double kLabelFade = 1.2;
    static constexpr double kViewFade = 1.0;
    // From the start until the view has faded out (the last coin's launch and flight, the
    // label's rise and fade, the view's fade).
    static constexpr double kTotalDuration =
        (kCoinCount - 1) * kCoinInterval + kFlightDuration + kLabelRise + kLabelFade + kViewFade;
    static constexpr const char* kFlightKey = "position and transform";
    static constexpr const char* kBagShakeKey = "bagShakeAnimation";
    static constexpr double kBagShakeSwing = 0.12;
    static constexpr int kBagShakeRepeats = 4;

    explicit CoinAnimationView(sys::Rect frame);

    // Starts at once; `number` is shown by its text: a string as it is, a number in decimal.
    void showCoinAnimationWithAwardNumber(const sys::Value& number, const std::string& title);
    // Rocks the bag from side to side four times (0.2 radians either way); answers one swing's
    // time by the repeats, 0.48 s (each swing also swings back).
    double bagShakeAnimation();

    const std::shared_ptr<sys::ImageView>& bagView() const { return bagView_; }
    const std::shared_ptr<sys::Label>& awardLabel() const { return awardLabel_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    std::int64_t coinCount() const { return coinCount_; }

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    void setupView();
    // The coins set off, then the bag and the label follow.
    void startFlight();
    void initCoinViewWithInt(int index);
    void setAnimationWithLayer(const std::shared_ptr<sys::ImageView>& coin);
    void coinFlightEnded();
    void bagViewShowAnimation();
    void awardLabelAnimation();

    std::shared_ptr<sys::ImageView> bagView_;
    std::shared_ptr<sys::Label> awardLabel_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::int64_t coinCount_ = 0;
};
