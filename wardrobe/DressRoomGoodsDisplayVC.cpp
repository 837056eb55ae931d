/*
 * Runs the screen of one fitting room: it loads the room's goods page by page, shows the owner's
 * strip above them, and lets goods be deleted, added or shared. Deletes and adds go to the service
 * first, and the list or the cart changes when the reply reports success. Both then post
 * NOTI_DRESSROOM_COLLECTIONCHANGED, which this screen also hears: it reloads if another screen is
 * on top and ignores the post if it is on top itself. Replies and button handlers hold the screen
 * weakly, so a late one finds it gone rather than keeping it alive.
 */
#include "wardrobe/DressRoomGoodsDisplayVC.h"

#include <algorithm>

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/catalogue/TJGoodsListModel.h"
#include "goods/detail/GoodsDetailVC.h"
#include "goods/detail/GoodsShare.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "rewards/ShareView.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/QYCircleImageView.h"
#include "ui/QYIntroView.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/WhileAlive.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/FansInfoView.h"
#include "wardrobe/GoddessDressRoomVC.h"

SYS_REGISTER_CLASS(DressRoomGoodsDisplayVC, TNBaseCollectionViewController);

namespace {

constexpr const char* kEditImage = "icon_edit";
constexpr const char* kEditingImage = "icon_edit_h";
constexpr const char* kShareImage = "share_black";
constexpr const char* kAddImage = "button_add_circle";
constexpr const char* kIntroAddImage = "intro_dr_add";
constexpr const char* kIntroShareImage = "intro_dr_share";

// The view starts with an empty frame and takes its size from the picture. Callers read that size
// to work out where to place it.
std::shared_ptr<sys::ImageView> introImage(const char* name) {
    auto image = std::make_shared<sys::ImageView>(sys::Rect{});
    image->setImage(sys::Image::named(name));
    image->sizeToFit();
    return image;
}

}  // namespace

// Gives an empty string while no model is set, so callers need not check model_ first.
std::string DressRoomGoodsDisplayVC::roomID() const {
    return model_ ? model_->id() : std::string();
}

void DressRoomGoodsDisplayVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    // The header class is registered in initializeView, ahead of the request in initializeData
    // whose reply can call for a header.
    initializeView();
    initializeData();
}

void DressRoomGoodsDisplayVC::initializeView() {
    // The screen owns its buttons, so handlers that held it strongly would form a cycle and it
    // would never be freed.
    const auto weakSelf = weak_from_this();
    editButton_ = std::make_shared<sys::Button>(sys::Rect{0, 0, 35, 35});
    editButton_->setImage(sys::Image::named(kEditImage), sys::ControlState::Normal);
    editButton_->setImage(sys::Image::named(kEditImage), sys::ControlState::Highlighted);
    editButton_->addTarget(
        weakSelf, sys::ControlEvent::TouchUpInside,
        whileAlive<DressRoomGoodsDisplayVC>(
            weakSelf, [](DressRoomGoodsDisplayVC& self, sys::Control&) { self.onClickEdit(); }));
    setRightBarButtonWithNormalImg(
        *this, kShareImage, kShareImage,
        whileAlive<DressRoomGoodsDisplayVC>(
            weakSelf, [](DressRoomGoodsDisplayVC& self, sys::Control&) { self.onClickShare(); }),
        editButton_);
    // A non-empty id means that model_ is set, which is what allows the dereference here.
    if (!roomID().empty()) setTitle(model_->title() + "の试衣间");

    addButton_ = std::make_shared<sys::Button>(sys::Rect{});
    addButton_->setImage(sys::Image::named(kAddImage), sys::ControlState::Normal);
    addButton_->setImage(sys::Image::named(kAddImage), sys::ControlState::Highlighted);
    addButton_->sizeToFit();
    const sys::Rect bounds = view()->bounds();
    const double height = addButton_->frame().height();
    // Leaves 20 under the button: with a view 600 high and a button 50 high the centre is at 555
    // and the lower edge at 580.
    addButton_->setCenter({bounds.width() / 2, bounds.height() - height / 2 - 20});
    // The top margin takes up a change in the view's height, so the gap under the button stays the
    // same.
    addButton_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin);
    addButton_->addTarget(
        weakSelf, sys::ControlEvent::TouchUpInside,
        whileAlive<DressRoomGoodsDisplayVC>(
            weakSelf, [](DressRoomGoodsDisplayVC& self, sys::Control&) { self.onClickAdd(); }));
    view()->addSubview(addButton_);
    collectionView()->registerClassForSupplementaryViewOfKind<FansInfoView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
}

void DressRoomGoodsDisplayVC::initializeData() {
    requestData(0);
    // Registered once for the life of the screen. The handler goes through a weak pointer, so a
    // post after the screen is gone does nothing.
    sys::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), NOTI_DRESSROOM_COLLECTIONCHANGED,
        whileAlive<DressRoomGoodsDisplayVC>(
            weak_from_this(),
            [](DressRoomGoodsDisplayVC& self, const sys::Notification&) { self.refreshView(); }));
}

// Adds the room's id as fid to the page request of the given type; the paging itself is left to
// pageTask.
std::optional<HttpRequestTask> DressRoomGoodsDisplayVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type,
                    sys::Dictionary{{"fid", GlobalConfig::convertToString(sys::Value(roomID()))}});
}

void DressRoomGoodsDisplayVC::TNBaseTableViewControllerRequestSuccess() {
    // Checked after each successful request, so a reload that finds the room empty brings the hint
    // up again.
    if (collectionViewModel()->modelItemArray().empty()) showIntroAddView();
}

void DressRoomGoodsDisplayVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                         const sys::IndexPath& indexPath) {
    GoodsDisplayListVC::collectionViewInitWithCell(cell, indexPath);
    // Set on both values of isEdit_, as a reused cell may still carry the state from before the
    // mode changed.
    if (auto* goods = dynamic_cast<GoodsCell*>(&cell)) goods->setDelButtonHidden(!isEdit_);
}

void DressRoomGoodsDisplayVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    if (!goods) return;
    auto detail = sys::ViewController::make<GoodsDetailVC>();
    detail->setGid(goods->gid());
    AppDelegate::pushOnRootNavigator(detail);
}

sys::Size DressRoomGoodsDisplayVC::referenceSizeForHeaderInSection(sys::CollectionView&,
                                                                   sys::CollectionViewFlowLayout&,
                                                                   std::int64_t) {
    const auto list = std::dynamic_pointer_cast<TJGoodsListModel>(collectionViewModel());
    // The owner arrives with the list, so before the first reply, or when the reply names no
    // owner, the header has no height and no strip shows.
    if (!list || !list->user() || list->user()->userID().empty()) return {0, 0};
    return {view()->bounds().width(), FansInfoView::kHeight};
}

std::shared_ptr<sys::CollectionReusableView>
DressRoomGoodsDisplayVC::viewForSupplementaryElementOfKind(sys::CollectionView& collectionView,
                                                           const std::string& kind,
                                                           const sys::IndexPath& indexPath) {
    if (kind != sys::CollectionElementKindSectionHeader)
        return std::make_shared<sys::CollectionReusableView>();
    auto header = std::dynamic_pointer_cast<FansInfoView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    const auto list = std::dynamic_pointer_cast<TJGoodsListModel>(collectionViewModel());
    // Without an owner the header goes back unfilled; referenceSizeForHeaderInSection gives it no
    // height in that case.
    if (!header || !list || !list->user()) return header;
    const auto& user = list->user();
    header->nicknameLabel()->setText(user->nickName());
    header->addressLabel()->setText(user->city());
    header->avatarView()->setImageWithUrl(user->avatarUrl(),
                                          sys::Image::named("placeHolder_header"));
    header->jobLabel()->setText(user->occupation());
    header->styleLabel()->setText(user->kidName());
    header->setUser(user);
    return header;
}

void DressRoomGoodsDisplayVC::onClickEdit() {
    isEdit_ = !isEdit_;
    // The cells read isEdit_ when they are configured, so the flag has to change before this
    // reload for the delete buttons to follow it.
    reloadData();
    const auto image = sys::Image::named(isEdit_ ? kEditingImage : kEditImage);
    editButton_->setImage(image, sys::ControlState::Normal);
    editButton_->setImage(image, sys::ControlState::Highlighted);
}

void DressRoomGoodsDisplayVC::goodsCellDelete(GoodsCell& cell) {
    const auto indexPath = collectionView()->indexPathForCell(cell);
    const auto& items = collectionViewModel()->modelItemArray();
    // The cell may have no index path any more, or one beyond the end of a list that has since
    // changed; either way there is nothing to delete.
    if (!indexPath || indexPath->row < 0 ||
        static_cast<std::size_t>(indexPath->row) >= items.size())
        return;
    const auto goods =
        std::dynamic_pointer_cast<GoodsItem>(items[static_cast<std::size_t>(indexPath->row)]);
    if (!goods) return;
    startloading();
    // The reply removes the goods of that gid from the list as it is then.
    const std::string gid = goods->gid();
    // The reply holds the screen weakly and the gid by value, so it needs neither the cell nor the
    // item. endLoading runs on success and failure alike, to match the startloading above.
    RequestManagerOfCollection::requestForDeleteGoodsOfDressroomWithGoodsID(
        gid, roomID(),
        [weakSelf = weak_from_this(), gid](bool success, std::optional<sys::Error> error) {
            if (const auto self =
                    std::static_pointer_cast<DressRoomGoodsDisplayVC>(weakSelf.lock())) {
                self->endLoading();
                if (success) {
                    self->goodsDeleted(gid);
                } else if (error) {
                    GlobalConfig::showAlertViewWithMessage(error->domain, 0);
                }
            }
            // The room changed on the service: the room list hears of it, screen or not.
            if (success)
                sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_COLLECTIONCHANGED);
        });
}

// Finds the row by gid at the time of the reply, since a row noted when the request was sent may
// have moved. If the gid is no longer listed, both the list and the view are left alone.
void DressRoomGoodsDisplayVC::goodsDeleted(const std::string& gid) {
    auto& items = collectionViewModel()->modelItemArray();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) {
        const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
        return goods && goods->gid() == gid;
    });
    if (found != items.end()) {
        // The row is worked out before the erase, which invalidates the iterator. The item must
        // leave the list before the view is told, because the view compares its new count with the
        // list's.
        const auto row = static_cast<std::int64_t>(found - items.begin());
        items.erase(found);
        collectionView()->deleteItemsAtIndexPaths({sys::IndexPath::forItem(row, 0)});
    }
}

void DressRoomGoodsDisplayVC::onClickAdd() {
    // Each press starts a new, empty cart, so picks left from an earlier visit to the hub are not
    // carried over. The screen and the hub share this one cart, and its confirm comes back to
    // GoodsShoppingCartSubmit.
    cart_ = std::make_shared<GoodsShoppingCart>();
    cart_->setDelegate(std::dynamic_pointer_cast<GoodsShoppingCartDelegate>(shared_from_this()));
    cart_->setShowBottomList(true);
    cart_->setAddButtonTitle("收藏");
    // The picks stay in the cart until the service added them.
    cart_->setIsCleanCartWhenSubmit(false);
    auto hub = sys::ViewController::make<GoddessDressRoomVC>();
    hub->setCart(cart_);
    AppDelegate::pushOnRootNavigator(hub);
}

void DressRoomGoodsDisplayVC::GoodsShoppingCartSubmit(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    // One add per confirm: the picks stay in the cart while the add is on its way, and a
    // second press of any confirm meanwhile would send them again.
    if (goods.empty() || adding_) return;
    adding_ = true;
    std::string gids;
    // Joins the gids with commas and none at the ends: g7 and g8 become "g7,g8", sent in a single
    // request.
    for (const auto& item : goods) gids += (gids.empty() ? "" : ",") + item->gid();
    // The reply empties the cart that was current at the confirm, even if a later press of the add
    // button has replaced cart_ by then.
    const std::weak_ptr<GoodsShoppingCart> weakCart = cart_;
    RequestManagerOfCollection::requestForAddGoodsToDressroomWithGoodsID(
        gids, roomID(),
        [weakSelf = weak_from_this(), weakCart](bool success, std::optional<sys::Error> error) {
            const auto self = std::static_pointer_cast<DressRoomGoodsDisplayVC>(weakSelf.lock());
            // Cleared before the result is looked at, so that a refused add can be confirmed
            // again.
            if (self) self->adding_ = false;
            if (!success) {
                if (self && error) GlobalConfig::showAlertViewWithMessage(error->domain, 0);
                return;
            }
            // The room took the picks whether or not its screen is still there: the cart
            // empties and the room list hears of it; only the return is the screen's.
            if (const auto cart = weakCart.lock()) cart->cleanShoppingCart();
            // Posted before the pop on purpose: the hub is still on top, so refreshView reloads
            // this room. After the pop this screen would be the top one and would skip the reload,
            // leaving the new goods unseen.
            sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_COLLECTIONCHANGED);
            const auto navigator = self ? self->navigationController() : nullptr;
            if (navigator) navigator->popToViewController(self, true);
        });
}

// Answers a room change that was heard while another screen covers this one. A delete made here is
// posted while this screen is on top, and goodsDeleted has already updated the list, so no reload
// is needed then.
void DressRoomGoodsDisplayVC::refreshView() {
    const auto navigator = navigationController();
    if (navigator && navigator->topViewController().get() == this) return;
    requestData(0);
    // Back to the top without animation, as the first page is being loaded anew.
    collectionView()->setContentOffset({0, 0}, false);
    // The key joins the class name and the room's id, for example "DressRoomGoodsDisplayVCr1", so
    // the share hint is tracked for each room separately.
    if (GlobalConfig::isFirshShowIntroViewOfClass("DressRoomGoodsDisplayVC" + roomID()))
        showIntroShareView();
}

void DressRoomGoodsDisplayVC::onClickShare() {
    const auto list = std::dynamic_pointer_cast<TJGoodsListModel>(collectionViewModel());
    if (list->modelItemArray().empty()) {
        GlobalConfig::alert(kEmptyShareMessage);
        return;
    }
    // The panel can outlive the list, so its handler holds the list weakly and does nothing once
    // it is gone. The share texts are read when a button is pressed, not when the panel opens.
    const std::weak_ptr<TJGoodsListModel> weakList = list;
    const bool opened = GoodsShare::openPanel(shareView_, view(), [weakList](std::int64_t tag) {
        const auto model = weakList.lock();
        if (!model) return;
        GoodsShare::share(ShareView::shareTypeOfTag(tag), model->share_msg(), model->share_img(),
                          model->share_url(), model->share_title(), nullptr);
    });
    // When no new panel was opened, shareView_ is not touched further.
    if (!opened) return;
    if (const auto& download = shareView_->downloadView()) download->setHidden(true);
}

// Lays the hint over the root navigator's whole view, not just over this screen's own view.
// Without a navigator no hint is shown.
void DressRoomGoodsDisplayVC::showIntroAddView() {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    const sys::Rect bounds = navigator->view()->bounds();
    auto intro = sys::View::make<QYIntroView>(bounds);
    auto image = introImage(kIntroAddImage);
    const double imageHeight = image->frame().height();
    // The picture's lower edge ends 80 above the bottom: in a view 600 high, a picture 100 high is
    // centred at 470 and ends at 520.
    image->setCenter({bounds.width() / 2, bounds.height() - 80 - imageHeight / 2});
    intro->addSubview(image);
    auto label = std::make_shared<sys::Label>(sys::Rect{});
    label->setText(kAddIntroText);
    label->setFont(sys::Font::system(14));
    label->setTextColor(sys::Color::whiteColor());
    label->setBackgroundColor(sys::Color::clear());
    label->sizeToFit();
    const double labelHeight = label->frame().height();
    // The label's centre is one label height above the picture, which leaves half a label height
    // between them: 8 for a label 16 high.
    label->setCenter({image->center().x, image->frame().minY() - labelHeight});
    intro->addSubview(label);
    navigator->view()->addSubview(intro);
}

// Goes on the key window rather than the navigator's view, since refreshView calls it while
// another screen may still be on top.
void DressRoomGoodsDisplayVC::showIntroShareView() {
    const auto navigator = AppDelegate::currentRootNavigator();
    const auto window = sys::Application::shared().keyWindow();
    if (!navigator || !window) return;
    const sys::Rect bounds = navigator->view()->bounds();
    auto intro = sys::View::make<QYIntroView>(bounds);
    auto image = introImage(kIntroShareImage);
    const sys::Rect frame = image->frame();
    // Keeps the picture's own size and sets it against the right edge, 55 from the top: a picture
    // 100 wide in a view 320 wide starts at 220.
    image->setFrame({bounds.width() - frame.width(), 55, frame.width(), frame.height()});
    intro->addSubview(image);
    window->addSubview(intro);
}
