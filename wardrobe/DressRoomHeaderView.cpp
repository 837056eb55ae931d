/*
 * Lays out two equal halves, each a picture over a title and a count, and reports which half was
 * touched. The views are built once in afterInit(), and onReoladDataWithSceneModel() then refills
 * the same views, so it must not run before afterInit() has created them. A touch changes nothing
 * here: its position becomes an index that goes to the weakly held delegate.
 */
#include "wardrobe/DressRoomHeaderView.h"

#include <cmath>

#include "platform/net/WebImage.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Touch.h"
#include "ui/NSString_ImageAdjust.h"
#include "wardrobe/DressRoomModelItem.h"

namespace {

// The title in 14 points with its second character, "の", in 10.
sys::AttributedString halfTitle(const std::string& text) {
    sys::AttributedString title(text, sys::Font::system(14));
    title.setFont(sys::Font::system(10), {1, 1});
    return title;
}

void fill(const std::shared_ptr<sys::ImageView>& picture, const std::shared_ptr<sys::Label>& count,
          const std::shared_ptr<DressRoomModelItem>& entry, const char* placeholder) {
    const std::string photo = entry ? entry->photo() : std::string();
    if (photo.empty()) {
        // A load begun for an earlier entry could still finish and cover the placeholder, so it is
        // cancelled first.
        sys::cancelCurrentImageLoad(*picture);
        picture->setImage(sys::Image::named(placeholder));
    } else {
        sys::setImageWithURL(picture, imageUrlAdjustWithType(photo, 2),
                             sys::Image::named(placeholder));
    }
    // A missing entry clears the label, otherwise the previous count would stay beside the
    // placeholder.
    count->setText(entry ? entry->count() : std::string());
}

}  // namespace

DressRoomHeaderView::DressRoomHeaderView(sys::Rect frame) : sys::CollectionReusableView(frame) {}

void DressRoomHeaderView::afterInit() {
    sys::CollectionReusableView::afterInit();
    setBackgroundColor(sys::Color::whiteColor());
    const double half = frame().width() / 2;
    constexpr double kPicture = 125;
    auto buildHalf = [&](double left, const char* title, std::shared_ptr<sys::ImageView>& picture,
                         std::shared_ptr<sys::Label>& titleLabel,
                         std::shared_ptr<sys::Label>& countLabel) {
        // Centres the picture in its half: at a frame width of 320 a half is 160, so the pictures
        // start at x 17.5 and 177.5.
        picture = std::make_shared<sys::ImageView>(
            sys::Rect{left + (half - kPicture) / 2, 15, kPicture, kPicture});
        picture->setContentMode(sys::ContentMode::ScaleAspectFill);
        // Aspect fill lets a picture that isn't square spill over its frame; clipping cuts off the
        // excess.
        picture->setClipsToBounds(true);
        addSubview(picture);
        titleLabel = std::make_shared<sys::Label>(sys::Rect{left, 145, half, 18});
        titleLabel->setTextAlignment(sys::TextAlignment::Center);
        titleLabel->setAttributedText(halfTitle(title));
        addSubview(titleLabel);
        countLabel = std::make_shared<sys::Label>(sys::Rect{left, 164, half, 14});
        countLabel->setTextAlignment(sys::TextAlignment::Center);
        countLabel->setFont(sys::Font::system(11));
        countLabel->setTextColor(sys::Color::white(0.4));
        addSubview(countLabel);
    };
    buildHalf(0, kShopTitle, heaerIV_, sceneTitle_, sceneCount_);
    buildHalf(half, kCollectionTitle, collectionIV_, collectionTitle_, collectionCount_);
    // Half a point wide and centred on the boundary: for a half of 160 it runs from 159.75 to
    // 160.25.
    auto divider = std::make_shared<sys::View>(sys::Rect{half - 0.25, 15, 0.5, 150});
    divider->setBackgroundColor(sys::Color::rgb255(198, 198, 198));
    addSubview(divider);
}

void DressRoomHeaderView::onReoladDataWithSceneModel(
    const std::shared_ptr<DressRoomModelItem>& scene,
    const std::shared_ptr<DressRoomModelItem>& collection) {
    fill(heaerIV_, sceneCount_, scene, kShopPlaceholder);
    fill(collectionIV_, collectionCount_, collection, kCollectionPlaceholder);
}

void DressRoomHeaderView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    // A width of 375 gives a rounded half of 188, so x 187 yields index 0 and x 188 yields 1.
    const double half = std::round(frame().width() / 2);
    // A header without width has no halves, and the division below needs a positive divisor.
    if (half <= 0) return;
    const double x = touches.front().locationInView(this).x;
    const auto index = static_cast<std::int64_t>(x / half);
    if (const auto delegate = delegate_.lock()) delegate->dressroomHeaderViewSelectedIndex(index);
}
