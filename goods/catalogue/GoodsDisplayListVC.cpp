/*
 * Sets up a paged two-way scrolling list of goods cells and routes taps by the signed-in user's
 * gender. The constructor names the model and cell classes, viewDidLoad adds the controls and asks
 * for the first page, and the base controller calls the layout, cell and selection hooks. Derived
 * grids extend those hooks and answer the cells' delete clicks, which arrive here as delegate
 * calls.
 */
#include "goods/catalogue/GoodsDisplayListVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/GoodsDetailOfGoodsVC.h"
#include "goods/detail/GoodsDetailVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/AppDelegate.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsDisplayListVC, TNBaseCollectionViewController);

namespace {

// A tap compares the user's gender with these two values; any other value opens nothing.
constexpr std::int64_t kGoddessGender = 0;
constexpr std::int64_t kManGender = 1;

}  // namespace

GoodsDisplayListVC::GoodsDisplayListVC() {
    // Set at construction so that both names stand before the base class's viewDidLoad runs. A
    // derived constructor runs later and can replace them.
    setModelName("TJGoodsListModel");
    setCellName("GoodsCell");
}

void GoodsDisplayListVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    // The back button belongs to this screen, so its action holds the screen weakly to avoid a
    // cycle.
    const std::weak_ptr<GoodsDisplayListVC> weakSelf = sys::sharedFrom(this);
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->navback();
    });
    setSupportPullDown(true);
    setSupportPullUp(true);
    // Comes last, once the base class and both pull directions are set up.
    requestData(0);
}

void GoodsDisplayListVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    // On a width of 320 this gives exactly two columns: 10 + 145 + 10 + 145 + 10 = 320. Rows
    // repeat every 288, the cell's 278 plus the spacing.
    layout.setSectionInset({10, 10, 10, 10});
    layout.setMinimumInteritemSpacing(10);
    layout.setMinimumLineSpacing(10);
    layout.setItemSize(GoodsCell::cellSize());
}

void GoodsDisplayListVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                    const sys::IndexPath&) {
    // A derived grid may use another cell class; such cells pass through unchanged.
    auto* goodsCell = dynamic_cast<GoodsCell*>(&cell);
    if (!goodsCell) return;
    if (const auto points = goodsCell->choulaoLabel()) points->setHidden(true);
    // The cell keeps the delegate weakly, so it doesn't hold the screen. Delete clicks dispatch
    // virtually to the derived grid's goodsCellDelete.
    goodsCell->setDelegate(std::static_pointer_cast<GoodsCellDelegate>(sys::sharedFrom(this)));
}

void GoodsDisplayListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const std::int64_t gender = UserCenter::currentUserGender();
    if (gender == kGoddessGender) {
        // Any goods record will do: a cart's picks from the catalogue are plain goods.
        const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
        if (!goods) return;
        auto detail = std::make_shared<GoodsDetailVC>();
        detail->setGid(goods->gid());
        AppDelegate::pushOnRootNavigator(detail);
        return;
    }
    // A man's detail needs the recommending goddess and the source, which only a
    // recommendation record carries.
    const auto goods = std::dynamic_pointer_cast<TJGoodsItem>(item);
    // For a man, a plain goods record fails the cast above and the tap does nothing.
    if (goods && gender == kManGender) {
        auto detail = std::make_shared<GoodsDetailOfGoodsVC>();
        detail->setGid(goods->gid());
        // Only these three fields are filled from the record; the rest of the user keeps its
        // defaults.
        auto goddess = std::make_shared<UserInfo>();
        goddess->setUserID(goods->userID());
        goddess->setAvatarUrl(goods->avatar());
        goddess->setNickName(goods->nickname());
        detail->setGoddess(goddess);
        detail->setSourceType(goods->source());
        detail->setSourceID(goods->detailID());
        AppDelegate::pushOnRootNavigator(detail);
    }
}
