#pragma once

#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class SingleAttributeView;

class SingleAttributeViewDelegate {
public:
    virtual ~SingleAttributeViewDelegate() = default;
    // The option was tapped (its state already flipped).
    virtual void attributeViewSelected(SingleAttributeView& option) = 0;
};

// One tag-shaped option of an attribute line: white text on grey, green with a corner mark
// when chosen. A touch flips it and tells the line.
class SingleAttributeView : public sys::View {
public:
    static constexpr const char* kCornerImage = "icon_arrow_right";

    explicit SingleAttributeView(sys::Rect frame = {});

    // Shows the text and sizes the option to it: 7 points beside, 4 above and below.
    void setText(const std::string& text);
    std::string getText() const;
    void setSelected(bool selected);
    bool isSelected() const { return isSelected_; }

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::Label>& label() const { return label_; }
    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    void setDelegate(std::weak_ptr<SingleAttributeViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    void placeCornerMark();

    std::shared_ptr<sys::Label> label_;
    std::shared_ptr<sys::ImageView> imageView_;
    bool isSelected_ = false;
    std::weak_ptr<SingleAttributeViewDelegate> delegate_;
};
