/*
 * Shows a grid of wardrobe entries under a fixed two-row header and leads from an entry to a
 * screen that is given the same cart. viewDidLoad builds the header and then starts the first
 * request; when a reply has reached the model, the success hook writes the goods total into the
 * header. Taps on an item and on a cell's picture both end in open(), which chooses the next
 * screen by the entry's type. New screens go onto the app's root navigator.
 */
#include "wardrobe/GoddessDressRoomVC.h"

#include "account/UserInfo.h"
#include "feeds/NineCellListVC.h"
#include "feeds/OmnibusListVC.h"
#include "goods/detail/GoodsAddCartVC.h"
#include "goods/detail/GoodsChooseVC.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/DressRoomCell.h"
#include "wardrobe/DressRoomExtendCell.h"
#include "wardrobe/DressRoomModelItem.h"
#include "wardrobe/GodDRModel.h"

SYS_REGISTER_CLASS(GoddessDressRoomVC, TNBaseCollectionViewController);

namespace {

const sys::Color kAccent = sys::Color::rgb255(0xFF, 0x64, 0xA5);

// The label is sized to its text first, since its height is needed to centre it: a text 14 high in
// a row of 70 gets y = 28.
std::shared_ptr<sys::Label> rowTitle(const char* text, double rowHeight) {
    auto label = std::make_shared<sys::Label>(sys::Rect{10, 0, 0, 0});
    label->setText(text);
    label->setFont(sys::Font::system(12));
    label->setTextColor(sys::Color::black());
    label->sizeToFit();
    sys::Rect frame = label->frame();
    frame.origin.y = (rowHeight - frame.height()) / 2;
    label->setFrame(frame);
    return label;
}

void push(const std::shared_ptr<sys::ViewController>& screen) {
    // Without a root navigator the screen is dropped and nothing happens.
    if (const auto navigator = AppDelegate::currentRootNavigator())
        navigator->pushViewController(screen, true);
}

}  // namespace

GoddessDressRoomVC::GoddessDressRoomVC() {
    // The cell name doubles as the reuse identifier with which cellForItemAtIndexPath asks for
    // room cells.
    setCellName("DressRoomCell");
    setModelName("GodDRModel");
}

void GoddessDressRoomVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    setTitle(kTitle);
    setSupportPullDown(true);
    setSupportPullUp(true);
    // The extend cell must be registered before the grid asks for one. Likewise the header is
    // built before the request, because the success hook writes to goodsNumLabel_, which does not
    // exist until then.
    collectionView()->registerClass<DressRoomExtendCell>(kExtendCell);
    initializeView();
    requestData(0);
}

void GoddessDressRoomVC::initializeView() {
    setupHeaderView();
}

// Must run once per view: each call adds another header and takes kHeaderHeight off the grid's
// height again.
void GoddessDressRoomVC::setupHeaderView() {
    const double width = view()->bounds().width();
    auto header = std::make_shared<sys::View>(sys::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(sys::Color::whiteColor());
    view()->addSubview(header);

    constexpr double kRowHeight = 70;
    auto catalogue = std::make_shared<sys::View>(sys::Rect{0, 0, width, kRowHeight});
    catalogue->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    header->addSubview(catalogue);
    const auto title = rowTitle(kCatalogueTitle, kRowHeight);
    catalogue->addSubview(title);

    selButton_ = std::make_shared<sys::Button>(sys::Rect{});
    const auto image = sys::Image::named(kSelectImage);
    selButton_->setImage(image, sys::ControlState::Normal);
    selButton_->setImage(image, sys::ControlState::Highlighted);
    selButton_->sizeToFit();
    sys::Rect button = selButton_->frame();
    // The position depends on the fitted size. In a view 320 wide, a button of 60 by 30 lands at x
    // = 250, y = 20.
    button.origin = {width - 10 - button.width(), (kRowHeight - button.height()) / 2};
    selButton_->setFrame(button);
    // The screen owns the button, so the handler holds the screen weakly; a strong reference would
    // be a cycle that keeps both alive.
    selButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<GoddessDressRoomVC>(weakSelf.lock()))
                self->onClickedSelButton();
        });
    catalogue->addSubview(selButton_);

    // The count label fills the space between title and button with 5 points free on each side.
    // With the title ending at 60 and the button starting at 250, it starts at 65 and is 180 wide.
    const double labelX = title->frame().maxX() + 5;
    goodsNumLabel_ = std::make_shared<sys::Label>(
        sys::Rect{labelX, (kRowHeight - 14) / 2, button.minX() - 5 - labelX, 14});
    catalogue->addSubview(goodsNumLabel_);
    auto line = std::make_shared<sys::View>(sys::Rect{0, kRowHeight - 0.5, width, 0.5});
    line->setBackgroundColor(sys::Color::rgb255(198, 198, 198));
    catalogue->addSubview(line);

    auto rooms =
        std::make_shared<sys::View>(sys::Rect{0, kRowHeight, width, kHeaderHeight - kRowHeight});
    rooms->addSubview(rowTitle(kRoomsTitle, kHeaderHeight - kRowHeight));
    header->addSubview(rooms);

    // The grid begins 5 points above the header's lower edge but loses the header's full height,
    // so a grid that started at y = 0 now ends 5 points higher than before.
    sys::Rect grid = collectionView()->frame();
    grid.origin.y = kHeaderHeight - 5;
    grid.size.width = width;
    grid.size.height -= kHeaderHeight;
    collectionView()->setFrame(grid);
}

// Both keys are sent on each page request: "type" is "1" or empty, and "uuid" is converted from a
// null value when there is no boyInfo_.
std::optional<HttpRequestTask> GoddessDressRoomVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(
        kPath, type,
        sys::Dictionary{{"type", isShowExtend_ ? "1" : ""},
                        {"uuid", GlobalConfig::convertToString(
                                     boyInfo_ ? sys::Value(boyInfo_->userID()) : sys::Value())}});
}

void GoddessDressRoomVC::TNBaseTableViewControllerRequestSuccess() {
    const auto model = std::dynamic_pointer_cast<GodDRModel>(collectionViewModel());
    // A reply without a total leaves the label as it was.
    if (!model || model->totalGoodsNum().empty()) return;
    const std::string number = model->totalGoodsNum();
    const std::string prefix = "共有";
    sys::AttributedString text(prefix + number + "件衣服", sys::Font::system(10),
                               sys::Color::white(1.0 / 3));
    // The number is the first thing after the two-character prefix.
    const sys::AttributedString measured(number);
    // Ranges count characters, not the six UTF-8 bytes of the prefix, so the number is measured as
    // an attributed string too. A total of "12" gives "共有12件衣服" with the range {2, 2} coloured.
    text.setColor(kAccent, {2, measured.length()});
    goodsNumLabel_->setAttributedText(text);
}

void GoddessDressRoomVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({0, 10, 45, 10});
    layout.setItemSize(DressRoomCell::cellSize());
}

// The hub draws its own cells: next pages come from the load-more footer only.
std::shared_ptr<sys::CollectionViewCell> GoddessDressRoomVC::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const auto entry = std::dynamic_pointer_cast<DressRoomModelItem>(
        collectionViewModel()->itemForIndexPath(indexPath.section, indexPath.row));
    std::shared_ptr<TNCollectionViewCell> cell;
    // An entry that is missing or of another class is drawn as a room cell with a null item, so
    // the grid still gets a cell for that position.
    if (!entry || entry->type() == DressRoomItemTypeRoom) {
        auto room = std::dynamic_pointer_cast<DressRoomCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(cellName(), indexPath));
        // Cells are reused, so the delegate is set each time one is handed out; without it a tap
        // on the picture would not reach dressRoomCellEditPhoto.
        room->setDelegate(std::dynamic_pointer_cast<DressRoomCellDelegate>(shared_from_this()));
        cell = room;
    } else {
        cell = std::dynamic_pointer_cast<DressRoomExtendCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kExtendCell, indexPath));
    }
    cell->setModelItem(entry);
    return cell;
}

void GoddessDressRoomVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    open(std::dynamic_pointer_cast<DressRoomModelItem>(item));
}

// On this screen a tap on the picture edits nothing; it opens the entry, as a tap on the rest of
// the cell does.
void GoddessDressRoomVC::dressRoomCellEditPhoto(DressRoomCell& cell) {
    open(std::dynamic_pointer_cast<DressRoomModelItem>(cell.modelItem()));
}

// A null entry or a type without a case opens nothing.
void GoddessDressRoomVC::open(const std::shared_ptr<DressRoomModelItem>& entry) {
    if (!entry) return;
    switch (entry->type()) {
        case DressRoomItemTypeRoom:
        case DressRoomItemTypeShop:
        case DressRoomItemTypeCollection: {
            // Three types share this screen and differ in what it is told: a room passes itself as
            // the model, the shop sets type 1, and the collection leaves both at their defaults.
            auto screen = sys::ViewController::make<GoodsAddCartVC>();
            if (entry->type() == DressRoomItemTypeRoom) screen->setModel(entry);
            if (entry->type() == DressRoomItemTypeShop) screen->setType(1);
            screen->setCart(cart_);
            push(screen);
            break;
        }
        case DressRoomItemTypeNinePosts: {
            auto screen = sys::ViewController::make<NineCellListVC>();
            screen->setCart(cart_);
            push(screen);
            break;
        }
        case DressRoomItemTypeOmnibus: {
            auto screen = sys::ViewController::make<OmnibusListVC>();
            screen->setCart(cart_);
            push(screen);
            break;
        }
        default:
            break;
    }
}

void GoddessDressRoomVC::onClickedSelButton() {
    auto screen = sys::ViewController::make<GoodsChooseVC>();
    screen->setCart(cart_);
    // Only a chat cart knows a customer. For another kind of cart, or none, the cast gives null
    // and the chooser opens without one.
    if (const auto chat = std::dynamic_pointer_cast<GoodsShoppingCartOfChat>(cart_))
        screen->setBoyInfo(chat->customer());
    push(screen);
}
