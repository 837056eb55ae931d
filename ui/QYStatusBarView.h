#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// A banner as high as the status bar: a one-line message on a stretchable background flush
// with the right edge; a touch runs the click block.
class QYStatusBarView : public sys::View {
public:
    using ClickBlock = std::function<void()>;

    QYStatusBarView() : QYStatusBarView(sys::Rect{}) {}
    explicit QYStatusBarView(sys::Rect frame);

    // Stores the text and lays the banner out for it; an empty or missing text only clears the
    // label (the background keeps its last width and place).
    void refreshViewWithMessage(const std::optional<std::string>& message);

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
    const ClickBlock& clickBlock() const { return clickBlock_; }
    void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
    const std::shared_ptr<sys::Label>& notiLabel() const { return notiLabel_; }
    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    void setupView();

    std::optional<std::string> message_;
    ClickBlock clickBlock_;
    std::shared_ptr<sys::Label> notiLabel_;
    std::shared_ptr<sys::ImageView> imageView_;
};
