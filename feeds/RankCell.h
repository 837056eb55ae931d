#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class StarModel;

// A goddess of the rank list in a half-width square: her photo, nickname, signature (with its
// symbol) and tags. RankLargeCell is the full-width first cell.
class RankCell : public TNCollectionViewCell {
public:
    static constexpr const char* kPlaceholder = "placeholderImage_600x440";
    static constexpr const char* kNicknameImage = "bg_nickname_small";

    explicit RankCell(sys::Rect frame = {{0, 0}, cellSize()});
    static sys::Size cellSize();

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::ImageView>& nicknameBGIV() const { return nicknameBGIV_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<sys::Label>& signLabel() const { return signLabel_; }
    const std::shared_ptr<sys::View>& tagView() const { return tagView_; }
    const std::shared_ptr<sys::ImageView>& symbolIV() const { return symbolIV_; }

protected:
    void afterInit() override;
    // The parts both cells share, sized for the cell.
    void buildCommon(double nicknameHeight);
    void fillTags(const sys::Value& tags, const std::shared_ptr<StarModel>& model);
    // The signature in white over the photo, with a black shadow (blur 1) at `shadowOffset`
    // points right and down; an empty one clears the label.
    void fillSignature(const std::string& signature, double fontSize, double shadowOffset);

    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::ImageView> nicknameBGIV_;
    std::shared_ptr<sys::Label> nicknameLabel_;
    std::shared_ptr<sys::Label> signLabel_;
    std::shared_ptr<sys::View> tagView_;
    std::shared_ptr<sys::ImageView> symbolIV_;
};
