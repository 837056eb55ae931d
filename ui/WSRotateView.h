#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ScrollView.h"

namespace sys {
class ImageView;
class PageControl;
}  // namespace sys

// A banner of pictures (web addresses or bundle image names) that pages endlessly both ways:
// with two or more entries the pages are a copy of the last entry, the entries, and a copy of
// the first, and landing on a copy jumps to the entry it copies. It can turn by itself every
// 3 seconds, reports taps and page changes with the page's index among the given entries, and
// can show a page control. Web pictures load through the HTTP client's image loads.
class WSRotateView : public sys::View, public sys::ScrollViewDelegate {
public:
    using Block = std::function<void(std::int64_t page)>;

    static constexpr double kTurnSeconds = 3;

    WSRotateView(sys::Rect frame, sys::EdgeInsets imageEdgeInsets,
                 std::vector<std::string> imageUrlArray, std::string placeHolderImageName,
                 Block block);
    ~WSRotateView() override;

    // Replaces the pages.
    void setDataArray(std::vector<std::string> entries);
    // The pages as built (copies included).
    const std::vector<std::string>& dataArray() const { return dataArray_; }

    const std::string& placeHolderImage() const { return placeHolderImage_; }
    void setPlaceHolderImage(std::string name) { placeHolderImage_ = std::move(name); }
    const Block& block() const { return block_; }
    void setBlock(Block block) { block_ = std::move(block); }
    // Told every setting of the current page.
    const Block& scrollBlock() const { return scrollBlock_; }
    void setScrollBlock(Block block) { scrollBlock_ = std::move(block); }
    bool showPageControl() const { return showPageControl_; }
    void setShowPageControl(bool show);

    // With two or more entries, turns one page every 3 seconds until stopped (a second start
    // replaces the running timer).
    void startAutoRotate();
    void stopAutoRotate();

    // The app's one web-address rule (GlobalConfig::isValidateUrl): http or https.
    static bool isValidateUrl(const sys::Value& value);
    // Fills the page's picture: a web address with the "-h450" size, else the bundle image.
    void setImage(const std::shared_ptr<sys::ImageView>& imageView, std::int64_t index);

    const std::shared_ptr<sys::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<sys::PageControl>& pageControl() const { return pageControl_; }
    std::int64_t currentPage() const;

    void scrollViewDidEndDecelerating(sys::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(sys::ScrollView& scrollView) override;

protected:
    void afterInit() override;

private:
    void build();
    void turn();
    void scrollEnded();
    std::size_t entryCount() const;

    sys::EdgeInsets insets_;
    std::vector<std::string> entries_;
    std::vector<std::string> dataArray_;
    std::string placeHolderImage_;
    Block block_;
    Block scrollBlock_;
    bool showPageControl_ = true;
    std::shared_ptr<sys::ScrollView> scrollView_;
    std::shared_ptr<sys::PageControl> pageControl_;
    std::shared_ptr<sys::Timer> timer_;
};
