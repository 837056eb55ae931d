#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageDownloader.h"
#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}

// Downloads a list of pictures and cycles through those that arrived with a cross-fade every
// 4 seconds. Each view keeps its own place in the cycle.
class WSImageAnimationView : public sys::View {
public:
    static constexpr double kCycleSeconds = 4;
    static constexpr double kFadeSeconds = 0.5;

    // The picture view takes the same frame (origin included); the downloads start at once.
    WSImageAnimationView(sys::Rect frame, std::vector<std::string> imageUrlArray);
    ~WSImageAnimationView() override;

    // With two or more addresses and no cycle running, starts the cycle.
    void startAnimation();
    void stopAnimation();

    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    // The pictures that arrived, in the order they arrived.
    const std::vector<sys::ImagePtr>& images() const { return images_; }

protected:
    void afterInit() override;

private:
    void startDownloads();
    void downloaded(sys::ImagePtr image);
    void tick();

    std::shared_ptr<sys::ImageView> imageView_;
    std::vector<std::string> urls_;
    std::vector<sys::ImagePtr> images_;
    std::vector<std::shared_ptr<sys::ImageDownloader::Operation>> downloads_;
    std::shared_ptr<sys::Timer> timer_;
    // The next picture to show, and whether a first one has been shown.
    std::size_t position_ = 0;
    bool shownFirst_ = false;
};
