#pragma once

#include <memory>

#include "goods/catalogue/GoodsCell.h"

namespace sys {
class GestureRecognizer;
}
class QYCircleImageView;

// The cell of the men's fitting room: the goods cell with the avatar and nickname of the
// goddess who recommended the goods; a tap on her avatar opens her profile.
class GoodsCollectionCell : public GoodsCell {
public:
    static constexpr const char* kNibName = "GoodsCollectionCell";

    static sys::Size cellSize() { return {145, 300}; }
    static std::shared_ptr<GoodsCollectionCell> create(sys::Rect frame);

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void onClickAvatar(sys::GestureRecognizer& recognizer);

    std::shared_ptr<QYCircleImageView> avatarView() const { return avatarView_.lock(); }
    std::shared_ptr<sys::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
    std::shared_ptr<sys::Label> tiaoLabel() const { return tiaoLabel_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<QYCircleImageView> avatarView_;
    std::weak_ptr<sys::Label> nicknameLabel_;
    std::weak_ptr<sys::Label> tiaoLabel_;
    std::string goddessID_;
};
