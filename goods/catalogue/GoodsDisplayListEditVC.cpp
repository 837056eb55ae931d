/*
 * Adds an edit mode and deletion to the goods grid. The edit button flips one flag and reloads,
 * and the cell hook reads that flag to show or hide each delete button. A cell's delete click
 * comes back through the delegate the base class sets, and starts a request. Only a confirmed
 * reply removes the goods from the model and the grid and tells the rest of the app.
 */
#include "goods/catalogue/GoodsDisplayListEditVC.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsDisplayListEditVC, GoodsDisplayListVC);

namespace {}  // namespace

void GoodsDisplayListEditVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    // The screen owns the button, so a strong capture in its action would keep the screen alive
    // for good.
    const std::weak_ptr<GoodsDisplayListEditVC> weakSelf = sys::sharedFrom(this);
    const auto item = setBarButtonWithNormalImg(
        *this, std::string(kEditImage), std::string(kEditImage),
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickEdit();
        },
        goods_palette::kRightBarSide);
    editButton_ = item ? std::dynamic_pointer_cast<sys::Button>(item->customView()) : nullptr;
}

void GoodsDisplayListEditVC::onClickEdit() {
    // The flag must change before the reload, because the cells read it as they are set up again.
    isEdit_ = !isEdit_;
    collectionView()->reloadData();
    // Without a button the mode has still switched; only the icon is skipped.
    if (!editButton_) return;
    const auto image = sys::Image::named(isEdit_ ? kEditingImage : kEditImage);
    editButton_->setImage(image);
    editButton_->setImage(image, sys::ControlState::Highlighted);
}

void GoodsDisplayListEditVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                        const sys::IndexPath& indexPath) {
    // The base call sets the delegate that the delete button reports to. Visibility is set for
    // both modes, so a reused cell doesn't keep the other mode's state.
    GoodsDisplayListVC::collectionViewInitWithCell(cell, indexPath);
    if (auto* goodsCell = dynamic_cast<GoodsCell*>(&cell)) goodsCell->setDelButtonHidden(!isEdit_);
}

void GoodsDisplayListEditVC::goodsCellDelete(GoodsCell& cell) {
    const auto indexPath = collectionView()->indexPathForCell(cell);
    const auto& items = collectionViewModel()->modelItemArray();
    if (!indexPath || indexPath->row < 0 ||
        static_cast<std::size_t>(indexPath->row) >= items.size()) {
        return;
    }
    const auto goods =
        std::dynamic_pointer_cast<GoodsItem>(items[static_cast<std::size_t>(indexPath->row)]);
    if (!goods) return;
    // Loading starts only after the checks above, so an early return can't leave the indicator
    // running.
    startloading();
    const std::weak_ptr<GoodsDisplayListEditVC> weakSelf = sys::sharedFrom(this);
    // The reply may arrive after the screen is gone or its list replaced. The goods is therefore
    // held strongly and the screen weakly: the notification still goes out without a screen.
    RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
        goods->gid(), [weakSelf, goods](bool success, const std::optional<sys::Error>& error) {
            const auto self = weakSelf.lock();
            if (self) self->endLoading();
            if (!success) {
                GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
                return;
            }
            // The list is updated first, so observers of the notification find the goods already
            // gone from it.
            if (self) self->removeDeletedGoods(goods->gid());
            sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_COLLECTIONCHANGED, nullptr,
                                                          sys::Value(goods->converToDictionary()));
        });
}

void GoodsDisplayListEditVC::removeDeletedGoods(const std::string& gid) {
    auto& items = collectionViewModel()->modelItemArray();
    for (std::size_t row = 0; row < items.size(); ++row) {
        const auto goods = std::dynamic_pointer_cast<GoodsItem>(items[row]);
        if (!goods || goods->gid() != gid) continue;
        // The model shrinks before the grid is told, so that its item count agrees with the
        // deletion. The loop ends here because later rows have shifted; only the first match goes.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(row));
        collectionView()->deleteItemsAtIndexPaths(
            {sys::IndexPath{0, static_cast<std::int64_t>(row)}});
        return;
    }
}
