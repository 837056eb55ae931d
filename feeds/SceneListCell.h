#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/uikit/Geometry.h"
#include "ui/TNTableViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace sys
class RecordPlayCircleView;
class SceneListModelItem;

// A row of the scene feed: one goddess with up to five goods pictures of her scenes. The
// comment (voice or text), like count and like button belong to her first scene. A picture
// opens that scene's detail for the viewer's role; the avatar opens her profile.
class SceneListCell : public TNTableViewCell {
public:
    static constexpr const char* kNibName = "SceneListCell";
    static constexpr double kRowHeight = 375;
    static constexpr std::size_t kPictureCount = 5;

    using TNTableViewCell::TNTableViewCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t cellWidth);

    // A tap at `point` (in the pictures' area) opens the scene of the picture there.
    void onClickedScene(sys::Point point);
    void headerIconClick();
    // Likes the first scene's goods, or takes the like back.
    void onClickFav();

    std::shared_ptr<sys::ImageView> avatarIV() const { return avatarIV_.lock(); }
    std::shared_ptr<sys::ImageView> goodsIV(std::size_t index) const {
        return goodsIV_.at(index).lock();
    }
    std::shared_ptr<sys::View> sceneView() const { return sceneView_.lock(); }
    std::shared_ptr<sys::View> tagsView() const { return tagsView_.lock(); }
    std::shared_ptr<sys::View> recordDisplayView() const { return recordDisplayView_.lock(); }
    const std::shared_ptr<RecordPlayCircleView>& recordView() const { return recordView_; }
    std::shared_ptr<sys::Label> nickNameLabel() const { return nickNameLabel_.lock(); }
    std::shared_ptr<sys::Label> signLabel() const { return signLabel_.lock(); }
    std::shared_ptr<sys::Label> contentLabel() const { return contentLabel_.lock(); }
    std::shared_ptr<sys::Label> favCount() const { return favCount_.lock(); }
    std::shared_ptr<sys::Button> favButton() const { return favButton_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);
    static const bool nibRegistered_;

    std::shared_ptr<SceneListModelItem> row() const;
    std::shared_ptr<sys::TableView> enclosingTable() const;
    void refreshGoodsIV();
    void refreshFavStatus();
    void setupStarView();
    void refreshBottomContent();

    std::weak_ptr<sys::ImageView> avatarIV_;
    std::weak_ptr<sys::ImageView> levelIV_;
    std::array<std::weak_ptr<sys::ImageView>, kPictureCount> goodsIV_;
    std::weak_ptr<sys::View> tagsView_;
    std::weak_ptr<sys::View> recordDisplayView_;
    std::shared_ptr<RecordPlayCircleView> recordView_;
    std::weak_ptr<sys::View> sceneView_;
    std::weak_ptr<sys::Label> nickNameLabel_;
    std::weak_ptr<sys::Label> signLabel_;
    std::weak_ptr<sys::Label> contentLabel_;
    std::weak_ptr<sys::Label> favCount_;
    std::weak_ptr<sys::Button> favButton_;
};
