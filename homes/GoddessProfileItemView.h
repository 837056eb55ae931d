#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class ProductItem;
class QYWhiteVoiceAnimationView;

// The tile of one show on a goddess's profile: her photo with the like button and count, the
// time, and the text comment or the button that plays the voice comment. A tap elsewhere opens
// the scene. The record is the model's own, so a like survives the row's reuse.
class GoddessProfileItemView : public sys::View {
public:
    static constexpr const char* kSignInNotice = "登录后才能看哦";

    explicit GoddessProfileItemView(sys::Rect frame);

    const std::shared_ptr<ProductItem>& productItem() const { return productItem_; }
    // Keeps the record and shows it.
    void setProductItem(std::shared_ptr<ProductItem> item);
    void refreshFavButton();

    void onCoverClicked();
    void onClickFav();
    void onVOiceButton();

    const std::shared_ptr<sys::Button>& favButton() const { return favButton_; }
    const std::shared_ptr<sys::Label>& favCountLabel() const { return favCount_; }
    const std::shared_ptr<sys::Label>& commentLabel() const { return comment_; }
    const std::shared_ptr<sys::Button>& voiceButton() const { return voiceButton_; }
    const std::shared_ptr<QYWhiteVoiceAnimationView>& voiceAnimation() const {
        return voiceAnimation_;
    }

protected:
    void afterInit() override;

private:
    void likeChanged(bool added);

    std::shared_ptr<ProductItem> productItem_;
    std::shared_ptr<sys::Button> cover_;
    std::shared_ptr<sys::ImageView> photo_;
    std::shared_ptr<sys::Button> favButton_;
    std::shared_ptr<sys::Label> favCount_;
    std::shared_ptr<sys::ImageView> clock_;
    std::shared_ptr<sys::Label> time_;
    std::shared_ptr<sys::Label> comment_;
    std::shared_ptr<sys::Button> voiceButton_;
    std::shared_ptr<QYWhiteVoiceAnimationView> voiceAnimation_;
    // The like request on its way: taps wait for its answer, so a mark never flips twice.
    bool liking_ = false;
};
