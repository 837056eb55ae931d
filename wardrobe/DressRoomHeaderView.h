#pragma once

#include <memory>

#include "platform/uikit/CollectionReusableView.h"
#include "wardrobe/DressRoomHeaderViewDelegate.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys
class DressRoomModelItem;

// The header of the goddess's own rooms: her shop in the left half, her collection in the
// right, each a picture over its title and goods count. A touch picks the half.
class DressRoomHeaderView : public sys::CollectionReusableView {
public:
    static constexpr const char* kShopTitle = "我の男装店";
    static constexpr const char* kCollectionTitle = "我の收藏";
    static constexpr const char* kShopPlaceholder = "placeHolder_header";
    static constexpr const char* kCollectionPlaceholder = "placeHolder_image_01";
    static constexpr double kHeight = 185;

    explicit DressRoomHeaderView(sys::Rect frame);

    void setDelegate(std::weak_ptr<DressRoomHeaderViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // Either entry may be missing: the half then shows its placeholder and no count.
    void onReoladDataWithSceneModel(const std::shared_ptr<DressRoomModelItem>& scene,
                                    const std::shared_ptr<DressRoomModelItem>& collection);

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

    const std::shared_ptr<sys::ImageView>& heaerIV() const { return heaerIV_; }
    const std::shared_ptr<sys::Label>& sceneTitle() const { return sceneTitle_; }
    const std::shared_ptr<sys::Label>& sceneCount() const { return sceneCount_; }
    const std::shared_ptr<sys::ImageView>& collectionIV() const { return collectionIV_; }
    const std::shared_ptr<sys::Label>& collectionTitle() const { return collectionTitle_; }
    const std::shared_ptr<sys::Label>& collectionCount() const { return collectionCount_; }

protected:
    void afterInit() override;

private:
    std::weak_ptr<DressRoomHeaderViewDelegate> delegate_;
    std::shared_ptr<sys::ImageView> heaerIV_;
    std::shared_ptr<sys::Label> sceneTitle_;
    std::shared_ptr<sys::Label> sceneCount_;
    std::shared_ptr<sys::ImageView> collectionIV_;
    std::shared_ptr<sys::Label> collectionTitle_;
    std::shared_ptr<sys::Label> collectionCount_;
};
