/*
 * Requests and shows a list of recommended goods, grouped by the verdict each one got. After a
 * successful reply the whole list held by the model is regrouped, and the cells are built from the
 * regrouped list. The user id and the goods ids are read when a request is made, so they must be
 * set before the first load.
 */
#include "homes/MensFavouriteListVC.h"

#include <algorithm>
#include <array>

#include "account/UserCenter.h"
#include "goods/catalogue/GoodsCell.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"

SYS_REGISTER_CLASS(MensFavouriteListVC, GoodsDisplayListVC);

void MensFavouriteListVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    setTitle(kTitle);
}

std::optional<HttpRequestTask> MensFavouriteListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type,
                    {{"uid", UserCenter::currentUserID()},
                     {"uuid", GlobalConfig::convertToString(sys::Value(uid_))},
                     {"gids", GlobalConfig::convertToString(sys::Value(gidlist_))}});
}

// One pass per review value keeps the received order inside each group. The passes cover every
// page held so far, so liked goods from a later page move ahead of unseen ones from an earlier
// page. Items of another type or another review value are not carried over.
void MensFavouriteListVC::TNBaseTableViewControllerRequestSuccess() {
    const auto model = pageListModel();
    if (!model) return;
    TNListModel::Items grouped;
    for (const std::int64_t review :
         std::array{TJGoodsItem::kLiked, TJGoodsItem::kDisliked, TJGoodsItem::kNotReviewed}) {
        for (const auto& item : model->modelItemArray()) {
            const auto goods = std::dynamic_pointer_cast<TJGoodsItem>(item);
            if (goods && goods->type() == review) grouped.push_back(item);
        }
    }
    model->setModelItemArray(std::move(grouped));
}

std::shared_ptr<sys::CollectionViewCell> MensFavouriteListVC::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const auto goodsCell = std::dynamic_pointer_cast<GoodsCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(cellName(), indexPath));
    // A blank cell stands in when the dequeued one is not a GoodsCell, so the grid is never handed
    // null.
    if (!goodsCell) return sys::View::make<TNCollectionViewCell>();
    const auto item = collectionViewModel()->itemForIndexPath(indexPath.section, indexPath.row);
    goodsCell->setModelItem(item);
    const auto goods = std::dynamic_pointer_cast<TJGoodsItem>(item);
    if (!goods) return goodsCell;
    // The number comes from the goods and not from indexPath, so regrouping does not change it:
    // the third goods of a page still reads "NO.3" when shown first.
    if (const auto number = goodsCell->numberLabel()) number->setText("NO." + goods->tag());
    if (const auto liked = goodsCell->choulaoLabel()) {
        liked->setHidden(false);
        // The empty text matters on a reused cell, which would otherwise keep "喜欢" from the goods
        // it showed before.
        liked->setText(goods->isFav() ? "喜欢" : "");
        liked->setTextColor(sys::Color::rgb255(255, 102, 157));
    }
    return goodsCell;
}
