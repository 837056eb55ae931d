#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}

// The rotating spinner that covers a screen (or a panel) while it loads.
class LoadingView : public sys::View {
public:
    static constexpr const char* kRotationKey = "rotation";

    explicit LoadingView(sys::Rect frame);

    // Shows the view and spins the circle from its start, over everything else in the
    // superview.
    void startAnimating();
    // Stops the spin, takes the circle off and hides the view.
    void stopAnimating();

    // The spinning circle; none before the first startAnimating.
    std::shared_ptr<sys::ImageView> animationLayer() const { return animationLayer_; }

private:
    void createAnimationLayer();

    std::shared_ptr<sys::ImageView> animationLayer_;
};
