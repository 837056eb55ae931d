#include "homes/GoodsCollectionCell.h"

#include "goods/catalogue/TJGoodsItem.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/QYCircleImageView.h"

namespace {

constexpr double kGoddessRowTop = 274;
constexpr double kAvatarRadius = 12;

[[maybe_unused]] const bool registeredGoodsCollectionCell =
    sys::ClassRegistry::registerClass("GoodsCollectionCell", "GoodsCell", [] {
        const sys::Size size = GoodsCollectionCell::cellSize();
        return std::static_pointer_cast<sys::Object>(
            GoodsCollectionCell::create({0, 0, size.width, size.height}));
    });

}  // namespace

std::vector<sys::ViewPtr> GoodsCollectionCell::build(sys::Object*) {
    auto cell = std::make_shared<GoodsCollectionCell>();
    const sys::Size size = cellSize();
    layOut(*cell, size);
    const auto content = cell->contentView();

    auto avatar = std::make_shared<QYCircleImageView>(kAvatarRadius);
    avatar->setFrame({6, kGoddessRowTop - 2, 2 * kAvatarRadius, 2 * kAvatarRadius});
    avatar->setBorderColor(sys::Color::whiteColor());
    avatar->setBorderWidth(1);
    avatar->setUserInteractionEnabled(true);
    const std::weak_ptr<GoodsCollectionCell> weakCell = cell;
    avatar->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakCell](sys::GestureRecognizer& tap) {
            if (const auto self = weakCell.lock()) self->onClickAvatar(tap);
        }));
    content->addSubview(avatar);
    auto nickname = std::make_shared<sys::Label>(sys::Rect{36, kGoddessRowTop, 60, 20});
    nickname->setFont(sys::Font::system(11));
    content->addSubview(nickname);
    auto tiao = std::make_shared<sys::Label>(sys::Rect{96, kGoddessRowTop, size.width - 100, 20});
    tiao->setFont(sys::Font::system(11));
    tiao->setTextColor(sys::Color::white(0.6));
    tiao->setText("推荐");
    content->addSubview(tiao);

    cell->avatarView_ = avatar;
    cell->nicknameLabel_ = nickname;
    cell->tiaoLabel_ = tiao;
    return {cell};
}

std::shared_ptr<GoodsCollectionCell> GoodsCollectionCell::create(sys::Rect frame) {
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    const auto views = sys::Nib::loadNibNamed(kNibName);
    auto cell =
        views.empty() ? nullptr : std::dynamic_pointer_cast<GoodsCollectionCell>(views.back());
    if (cell) cell->setFrame(frame);
    return cell;
}

void GoodsCollectionCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    GoodsCell::onReloadData(item);
    const auto goods = std::dynamic_pointer_cast<TJGoodsItem>(item);
    if (!goods || !avatarView()) return;
    goddessID_ = goods->userID();
    const bool recommended = !goods->nickname().empty();
    nicknameLabel()->setText(recommended ? goods->nickname() : "");
    nicknameLabel()->setTextColor(sys::Color::rgb255(255, 100, 165));
    tiaoLabel()->setHidden(!recommended);
    avatarView()->setImageWithUrl(imageUrlAdjustWithType(goods->avatar(), 2),
                                  sys::Image::named("placeHolder_header"));
}

void GoodsCollectionCell::onClickAvatar(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended || goddessID_.empty()) return;
    AppDelegate::pushOnRootNavigator(UserProfileVC::pageOfUser(goddessID_, true));
}
