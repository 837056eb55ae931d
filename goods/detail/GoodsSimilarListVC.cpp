/*
 * Shows goods similar to the one in gid_, where a tap on a goods likes or unlikes it and keeps the
 * basket in step. The tap sends the request and updates the mark and basket without waiting; a
 * failed answer reverses both. The basket count in the navigation bar follows the cart's change
 * notices as well as these direct updates. Buying and opening a goods leave through their own
 * handlers and do not touch the basket.
 */
#include "goods/detail/GoodsSimilarListVC.h"

#include "account/ReplyScope.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsDetailRequestManager.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsSimilarVCDelegate.h"
#include "goods/detail/QYImageTextView.h"
#include "goods/detail/TaokeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoodsSimilarListVC, GoodsAddCartVC);

GoodsSimilarListVC::GoodsSimilarListVC() {
    setCellName("GoodsBuyCell");
}

void GoodsSimilarListVC::viewDidLoad() {
    GoodsAddCartVC::viewDidLoad();
    setTitle(kTitle);
    createRightnavigationBar();
    // The count label has to exist first, so this follows the creation of the bar; it shows goods
    // already in the basket.
    refreshFavCountLabel();
    const std::weak_ptr<GoodsSimilarListVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshFavCountLabel();
                                                         });
}

std::optional<HttpRequestTask> GoodsSimilarListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, {{"gid", gid_}});
}

void GoodsSimilarListVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                    const sys::IndexPath&) {
    auto* buyCell = dynamic_cast<GoodsBuyCell*>(&cell);
    if (!buyCell) return;
    buyCell->setDelegate(std::static_pointer_cast<GoodsBuyCellDelegate>(sys::sharedFrom(this)));
    // The selected state is taken from the basket each time a cell is set up, so goods picked on
    // another screen show as picked here.
    if (cart()) buyCell->refreshSelectedStatusWithGoodsSHoppingcart(*cart());
    if (const auto points = buyCell->choulaoLabel()) points->setHidden(true);
}

void GoodsSimilarListVC::createRightnavigationBar() {
    const std::weak_ptr<GoodsSimilarListVC> weakSelf = sys::sharedFrom(this);
    bar_ = BasketCountBar::install(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickFavCount();
    });
}

void GoodsSimilarListVC::refreshFavCountLabel() {
    // A missing cart counts as zero.
    if (bar_.countLabel) bar_.show(cart() ? cart()->goodsCountOfShoppingCart() : 0);
}

void GoodsSimilarListVC::onClickFavCount() {
    // With nothing picked there is no list to show, so the user is asked to choose and the
    // delegate is not called.
    if (!cart() || cart()->goodsCountOfShoppingCart() < 1) {
        GlobalConfig::showAlertViewWithMessage(kChooseOne, 0);
        return;
    }
    if (const auto listener = delegate()) listener->goodsSimilarVCShowFavGoodsView();
}

void GoodsSimilarListVC::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    // Without a request manager the like could not be sent, so the tap changes nothing.
    if (!goods || !requestManager_) return;
    const bool like = !goods->isSel();
    const std::string goddessID = goddess_ ? goddess_->userID() : std::string();
    const ReplyScope scope(this);
    // The callback shares ownership of the basket, so a late failure can still be undone in it
    // after this screen has gone.
    const std::shared_ptr<GoodsShoppingCart> basket = cart();
    const auto answered = [scope, basket, goods, like](bool success) {
        if (success) return;
        GlobalConfig::showAlertViewWithMessage(kRequestFailed, 0);
        // The goods and the basket are the detail screen's too: they go back with the list gone.
        markLiked(goods, basket.get(), !like);
        // Only the redrawing needs the list to be alive.
        if (const auto self = scope.owner()) self->showMarks();
    };
    // Through the detail's manager, which counts it: the detail's answers wait for it.
    requestManager_->likeOrUnlike(goods, goddessID, like, answered);
    markLiked(goods, cart().get(), like);
    showMarks();
}

// Sets the mark and the basket to a stated value instead of toggling. Saving a held goods or
// removing an absent one does nothing, so a repeated call with the same value cannot flip the
// result.
void GoodsSimilarListVC::markLiked(const std::shared_ptr<GoodsItem>& goods,
                                   GoodsShoppingCart* basket, bool liked) {
    goods->setIsSel(liked);
    if (!basket) return;
    if (liked) {
        basket->saveGoods(goods);
    } else {
        basket->removeGoods(goods);
    }
}

void GoodsSimilarListVC::showMarks() {
    collectionView()->reloadData();
    // The cart posts nothing when it did not change or is missing, so the count is refreshed here
    // as well.
    refreshFavCountLabel();
}

void GoodsSimilarListVC::goodsCellClickBuy(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods) return;
    auto record = std::make_shared<TJGoodsItem>();
    // Without a goddess the record carries an empty user ID and the purchase still goes ahead.
    record->setUserID(goddess_ ? goddess_->userID() : std::string());
    record->setGid(goods->gid());
    record->setSource(std::string(kSimilarSource));
    // The returned manager is kept in a member, so it is held beyond this call.
    tkmanager_ = TaokeManager::buyGoods(*goods, record, sys::sharedFrom(this), true);
}

void GoodsSimilarListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    // An item that is not a goods has no gid to open and is ignored.
    if (goods) QYImageTextView::showForGoods(navigationController(), goods->gid());
}
