/*
 * Builds the cell's views in code, under the name of an interface file, and fills them from a
 * GoodsItem. create loads the views, onReloadData writes the goods into them, and the two buttons
 * pass the goods to the delegate without changing anything themselves. The selected state lives in
 * the goods' isSel flag, so whoever changes it has to repaint the button through
 * refreshSelectButton or a reload.
 */
#include "goods/detail/GoodsBuyCell.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsSelectCell.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace {

// Title, price and points are placed down from this height: their tops are at 199, 239 and 259.
constexpr double kBuyPhotoHeight = 193;

// Runs at program start for its side effect. The factory can be called at any time after that,
// because create registers the builder it needs.
[[maybe_unused]] const bool registeredGoodsBuyCell =
    sys::ClassRegistry::registerClass("GoodsBuyCell", "TNCollectionViewCell", [] {
        const sys::Size size = GoodsBuyCell::cellSize();
        return std::static_pointer_cast<sys::Object>(
            GoodsBuyCell::create({0, 0, size.width, size.height}));
    });

}  // namespace

// The picture, two lines of title, the price and points, then the like tick and the buy button.
std::vector<sys::ViewPtr> GoodsBuyCell::build(sys::Object*) {
    const sys::Size size = cellSize();
    auto cell = std::make_shared<GoodsBuyCell>();
    cell->setFrame({0, 0, size.width, size.height});
    cell->setBackgroundColor(sys::Color::whiteColor());
    const auto content = cell->contentView();

    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, size.width, kBuyPhotoHeight});
    // A picture in fill mode is larger than its frame; without clipping it would cover the title.
    photo->setClipsToBounds(true);
    photo->setBackgroundColor(sys::Color::white(0.96));
    content->addSubview(photo);
    auto soldOut =
        std::make_shared<sys::ImageView>(sys::Image::named(GoodsSelectCell::kSoldOutImage));
    // The middle of the photo, (72.5, 96.5). The mark stays hidden until onReloadData meets goods
    // that are not on sale.
    soldOut->setCenter({size.width / 2, kBuyPhotoHeight / 2});
    soldOut->setHidden(true);
    content->addSubview(soldOut);
    auto title =
        std::make_shared<sys::Label>(sys::Rect{6, kBuyPhotoHeight + 6, size.width - 12, 36});
    title->setFont(sys::Font::system(12));
    title->setTextColor(sys::Color::white(0.2));
    title->setNumberOfLines(2);
    content->addSubview(title);
    auto price =
        std::make_shared<sys::Label>(sys::Rect{6, kBuyPhotoHeight + 46, size.width - 12, 20});
    price->setFont(sys::Font::boldSystem(14));
    content->addSubview(price);
    auto points =
        std::make_shared<sys::Label>(sys::Rect{6, kBuyPhotoHeight + 66, size.width - 12, 16});
    points->setFont(sys::Font::system(11));
    points->setTextColor(goods_palette::kDisabledGrey);
    content->addSubview(points);

    // Counted from the bottom: 304 - 36 = 268, so the 28 point buttons end 8 points above the
    // edge.
    const double buttonsTop = size.height - 36;
    // Gets no background here; refreshSelectButton colours it from the goods' flag.
    auto select = sys::Button::withType(sys::ButtonType::Custom);
    select->setFrame({6, buttonsTop, 60, 28});
    select->setTitle("喜欢");
    select->setTitleColor(sys::Color::whiteColor());
    select->titleLabel()->setFont(sys::Font::system(13));
    select->layer().cornerRadius = 4;
    content->addSubview(select);
    auto buy = sys::Button::withType(sys::ButtonType::Custom);
    // 145 - 66 = 79, so the button ends at 139 and keeps the 6 point margin the select button has
    // on the left.
    buy->setFrame({size.width - 66, buttonsTop, 60, 28});
    buy->setTitle("购买");
    buy->setTitleColor(sys::Color::whiteColor());
    buy->titleLabel()->setFont(sys::Font::system(13));
    buy->setBackgroundColor(goods_palette::kDetailBlue);
    buy->layer().cornerRadius = 4;
    content->addSubview(buy);

    // The cell owns the buttons and they own their actions; a strong capture would close a circle
    // and the cell would never be freed.
    const std::weak_ptr<GoodsBuyCell> weakCell = cell;
    select->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto c = weakCell.lock()) c->onClickSelectButton();
    });
    buy->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control&) {
        if (const auto c = weakCell.lock()) c->onClickBuy();
    });
    // The members are weak and the content view owns the controls, so a control has to be added
    // there before build returns or its member expires.
    cell->photoView_ = photo;
    cell->soldOutIV_ = soldOut;
    cell->title_ = title;
    cell->priceLabel_ = price;
    cell->choulaoLabel_ = points;
    cell->selectButton_ = select;
    cell->buyButton_ = buy;
    return {cell};
}

std::shared_ptr<GoodsBuyCell> GoodsBuyCell::create(sys::Rect frame) {
    // The static runs the registration once, at the first call, and the comma expression gives it
    // a value to hold.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    const auto views = sys::Nib::loadNibNamed(kNibName);
    // Null when nothing was loaded or the last view is of another class. The frame set next moves
    // the cell, while the controls keep the places build worked out from cellSize.
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<GoodsBuyCell>(views.back());
    if (cell) cell->setFrame(frame);
    return cell;
}

std::shared_ptr<GoodsItem> GoodsBuyCell::goods() const {
    return std::dynamic_pointer_cast<GoodsItem>(modelItem());
}

void GoodsBuyCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto record = std::dynamic_pointer_cast<GoodsItem>(item);
    const auto photo = photoView();
    // Any other item leaves the cell as it was. The photo is checked for all the controls, as they
    // share one owner.
    if (!record || !photo) return;
    title()->setText(record->title());
    priceLabel()->setText("￥" + record->price());
    choulaoLabel()->setText("积分：" + record->point());
    sys::setImageWithURL(photo, record->img());
    // Reads goods(), not record, so modelItem() must already hold this item for the colour to be
    // right.
    refreshSelectButton();
    // Fitting shows the whole picture: a 300 x 300 one becomes 145 x 145 in the 145 x 193 frame,
    // with 24 points of grey above and below. Filling would cut 24 points from either side.
    photo->setContentMode(record->isSquare() ? sys::ContentMode::ScaleAspectFit
                                             : sys::ContentMode::ScaleAspectFill);
    // Any state but kOnSale counts as off the shelf. Mark and colour are set both ways, since a
    // reused cell may still show those of other goods.
    const bool offShelf = record->soldType() != GoodsItem::kOnSale;
    soldOutIV()->setHidden(!offShelf);
    priceLabel()->setTextColor(offShelf ? goods_palette::kDisabledGrey : goods_palette::kPriceRed);
}

void GoodsBuyCell::refreshSelectButton() {
    const auto record = goods();
    if (const auto button = selectButton()) {
        button->setBackgroundColor(record && record->isSel() ? goods_palette::kSelectedGreen
                                                             : goods_palette::kDisabledGrey);
    }
}

void GoodsBuyCell::refreshSelectedStatusWithGoodsSHoppingcart(const GoodsShoppingCart& cart) {
    // Writes into the goods record itself, so others holding that record see the cart's answer
    // too; the repaint after it reads the flag.
    if (const auto record = goods()) record->setIsSel(cart.isGoodsInShoppingCart(record));
    refreshSelectButton();
}

void GoodsBuyCell::onClickSelectButton() {
    const auto delegate = delegate_.lock();
    // Without a live delegate or goods the tap is dropped.
    if (delegate && goods()) delegate->goodsCellSelectedItem(goods());
}

void GoodsBuyCell::onClickBuy() {
    const auto delegate = delegate_.lock();
    if (delegate && goods()) delegate->goodsCellClickBuy(goods());
}
