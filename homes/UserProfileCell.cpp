/*
 * Shows a man's goods side by side in one table row and opens the one that is tapped. afterInit
 * creates the goods cells and a single tap recogniser for the whole row. onReloadData fills or
 * hides the cells from a MensProfileItem, and onTapAt picks the record from the side of the tap.
 * openGoods then chooses the screen by the viewer's sign-in and gender.
 */
#include "homes/UserProfileCell.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsCell.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailVC.h"
#include "homes/MensProfileItem.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIView_Frame.h"

TN_REGISTER_TABLE_CELL(UserProfileCell, TNTableViewCell);

namespace {

// Where a man's goods lead, by who looks: a goddess sees the goods, a man the goods as the
// goddess who recommended it offers it.
void openGoods(const TJGoodsItem& goods) {
    // Comes before the gender is read, so a visitor who has not signed in gets the notice and no
    // screen opens.
    if (!UserCenter::hasLogin()) {
        LoadingHud::showError(UserProfileCell::kSignInNotice, nullptr);
        return;
    }
    switch (UserCenter::currentUserGender()) {
        case 0: {
            auto detail = sys::ViewController::make<GoodsDetailVC>();
            detail->setGid(goods.gid());
            AppDelegate::pushOnRootNavigator(detail);
            break;
        }
        case 1: {
            // The goods record carries the goddess's id, avatar and nickname, so a user object
            // with just these is enough here and no request is made.
            auto goddess = std::make_shared<UserInfo>();
            goddess->setUserID(goods.userID());
            goddess->setAvatarUrl(goods.avatar());
            goddess->setNickName(goods.nickname());
            auto detail = sys::ViewController::make<GoodsDetailOfGoodsVC>();
            detail->setGid(goods.gid());
            detail->setGoddess(std::move(goddess));
            detail->setSourceType("8");
            AppDelegate::pushOnRootNavigator(detail);
            break;
        }
        // Any other gender value opens nothing.
        default:
            break;
    }
}

}  // namespace

void UserProfileCell::afterInit() {
    TNTableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const sys::Size size = GoodsCell::cellSize();
    for (std::size_t i = 0; i < goodsCells_.size(); ++i) {
        // Leaves 10 before each cell: with a width of 145 the first starts at 10 and the second at
        // 165.
        goodsCells_[i] = GoodsCell::create(
            {10 + (size.width + 10) * static_cast<double>(i), 0, size.width, size.height});
        // The goods cells must not take touches themselves, so that the tap reaches the recogniser
        // on the content view.
        goodsCells_[i]->setUserInteractionEnabled(false);
        contentView()->addSubview(goodsCells_[i]);
    }
    // The recogniser belongs to the cell's own view, so a strong pointer here would keep the cell
    // alive.
    const std::weak_ptr<UserProfileCell> weakSelf =
        std::static_pointer_cast<UserProfileCell>(shared_from_this());
    contentView()->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer& tap) {
            const auto self = weakSelf.lock();
            if (!self || tap.state() != sys::GestureRecognizerState::Ended) return;
            // The position is taken in the cell's own coordinates, because onTapAt compares it
            // with half the cell's width.
            self->onTapAt(tap.locationInView(self.get()).x);
        }));
}

std::optional<double> UserProfileCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                  std::int64_t) {
    return kRowHeight;
}

void UserProfileCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto row = std::dynamic_pointer_cast<MensProfileItem>(item);
    for (std::size_t i = 0; i < goodsCells_.size(); ++i) {
        // An item of another type gives a null row, which hides every goods cell; a row with one
        // record hides the second, so a reused cell shows no old goods.
        const bool shown = row && i < row->items.size();
        goodsCells_[i]->setHidden(!shown);
        if (shown) goodsCells_[i]->onReloadData(row->items[i]);
    }
}

void UserProfileCell::onTapAt(double x) {
    const auto row = std::dynamic_pointer_cast<MensProfileItem>(modelItem());
    if (!row) return;
    // The middle itself counts as left: in a cell 320 wide, 160 gives 0 and 161 gives 1.
    const std::size_t index = x > width(*this) / 2 ? 1 : 0;
    // A tap on the empty right half of a row with one record does nothing.
    if (index < row->items.size()) openGoods(*row->items[index]);
}
