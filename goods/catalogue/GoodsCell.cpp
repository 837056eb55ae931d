/*
 * Builds the goods cell in code and fills it from a GoodsItem. create() registers build() under
 * the nib name and loads that nib; build() makes the cell and has layOut() add and store its
 * subviews. onReloadData() then writes the texts, picture and sold-out state, and a tap on the
 * delete button reaches the weakly held delegate through onClickDel().
 */
#include "goods/catalogue/GoodsCell.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsSelectCell.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "ui/NSString_Extra.h"

namespace {

const sys::Color kSystemRed = sys::Color::rgba(1, 0, 0);
constexpr double kPhotoHeight = 193;
constexpr double kDeleteSize = 26;
constexpr double kNumberInset = 6;

// The variable exists for the effect of its initialiser, which makes the cell creatable by its
// class name. The lambda runs when such a cell is asked for, not at registration.
[[maybe_unused]] const bool registeredGoodsCell =
    sys::ClassRegistry::registerClass("GoodsCell", "TNCollectionViewCell", [] {
        const sys::Size size = GoodsCell::cellSize();
        return std::static_pointer_cast<sys::Object>(
            GoodsCell::create({0, 0, size.width, size.height}));
    });

// The prefix and the value; a value that is missing gives no text at all.
std::string prefixed(std::string_view prefix, const std::optional<std::string>& value) {
    return value ? appendObject(prefix, sys::Value(*value)).value_or("") : std::string();
}

}  // namespace

std::vector<sys::ViewPtr> GoodsCell::build(sys::Object*) {
    auto cell = std::make_shared<GoodsCell>();
    layOut(*cell, cellSize());
    return {cell};
}

void GoodsCell::layOut(GoodsCell& cell, sys::Size size) {
    cell.setFrame({0, 0, size.width, size.height});
    cell.setBackgroundColor(sys::Color::whiteColor());
    const auto content = cell.contentView();

    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, size.width, kPhotoHeight});
    // An aspect-fill picture can be larger than its view; without clipping it would spill into the
    // text area below.
    photo->setClipsToBounds(true);
    photo->setContentMode(sys::ContentMode::ScaleAspectFill);
    content->addSubview(photo);
    auto soldOut =
        std::make_shared<sys::ImageView>(sys::Image::named(GoodsSelectCell::kSoldOutImage));
    soldOut->setCenter({size.width / 2, kPhotoHeight / 2});
    soldOut->setHidden(true);
    content->addSubview(soldOut);
    // Room for "NO." and a place of up to four digits, left of the delete button.
    auto number = std::make_shared<sys::Label>(
        sys::Rect{kNumberInset, kNumberInset, size.width - 2 * kNumberInset - kDeleteSize, 18});
    number->setBackgroundColor(sys::Color::clear());
    number->setTextColor(sys::Color::rgb255(255, 100, 165));
    number->setFont(sys::Font::boldSystem(11));
    content->addSubview(number);

    // The texts stack below the 193-point photo: title from 199 to 235, price from 241 to 261,
    // points from 261 to 275.
    auto title = std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 6, size.width - 12, 36});
    title->setFont(sys::Font::system(12));
    title->setTextColor(sys::Color::white(0.2));
    title->setNumberOfLines(2);
    content->addSubview(title);
    auto price = std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 48, size.width - 12, 20});
    price->setFont(sys::Font::boldSystem(14));
    content->addSubview(price);
    auto points =
        std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 68, size.width - 12, 14});
    points->setFont(sys::Font::system(11));
    points->setTextColor(goods_palette::kDisabledGrey);
    content->addSubview(points);

    // The button starts at width - 30 and the number label ends at 6 + (width - 38) = width - 32,
    // so the two do not overlap.
    auto del = std::make_shared<sys::Button>(
        sys::Rect{size.width - kDeleteSize - 4, 4, kDeleteSize, kDeleteSize});
    del->setImage(sys::Image::named("del_gray"));
    del->setHidden(true);
    del->setAccessibilityIdentifier("goods.delete");
    // The cell holds the button and the button its action, so a strong pointer here would form a
    // cycle and keep the cell alive. The cell must already be owned by a shared_ptr, as it is in
    // build().
    const std::weak_ptr<GoodsCell> weakCell = sys::sharedFrom(&cell);
    del->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control& sender) {
        if (const auto c = weakCell.lock()) c->onClickDel(sender);
    });
    content->addSubview(del);

    cell.title_ = title;
    cell.photoView_ = photo;
    cell.priceLabel_ = price;
    cell.choulaoLabel_ = points;
    cell.numberLabel_ = number;
    cell.delButton_ = del;
    cell.soldOutIV_ = soldOut;
}

std::shared_ptr<GoodsCell> GoodsCell::create(sys::Rect frame) {
    // The builder is registered once, on the first call, and before the load below that needs it.
    // The comma expression drops the call's result and yields true.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    const auto views = sys::Nib::loadNibNamed(kNibName);
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<GoodsCell>(views.back());
    // The subviews were placed for cellSize(); layOut() is not run again for the given frame.
    if (cell) cell->setFrame(frame);
    return cell;
}

void GoodsCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    // An item of another type, or a cell that has not been laid out, changes nothing. layOut()
    // sets the views together, so photoView() stands for the others too.
    if (!goods || !photoView()) return;
    title()->setText(goods->title());
    priceLabel()->setText(prefixed("￥", goods->priceText()));
    choulaoLabel()->setText(prefixed("积分：", goods->pointText()));
    sys::setImageWithURL(photoView(), goods->img(), sys::Image::named(kPlaceholder),
                         sys::ImageDownloadOptions::RetryFailed);
    // A soldType() other than 0 counts as off the shelf. Both the badge and the price colour are
    // set in either case, because a reused cell may still show the state of its former goods.
    const bool offShelf = goods->soldType() != 0;
    soldOutIV()->setHidden(!offShelf);
    priceLabel()->setTextColor(offShelf ? goods_palette::kDisabledGrey : kSystemRed);
}

void GoodsCell::setDelButtonHidden(bool hidden) {
    if (const auto button = delButton()) button->setHidden(hidden);
}

void GoodsCell::onClickDel(sys::Control&) {
    if (const auto delegate = delegate_.lock()) delegate->goodsCellDelete(*this);
}
