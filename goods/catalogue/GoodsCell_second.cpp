/*
 * Builds and fills a fixed-size goods cell in code. A builder lays the views out and is registered
 * under the nib name, so create() gets its cell by loading that name, and the class registry
 * reaches the same path through create(). The content view keeps the subviews alive while the cell
 * holds only weak references, so the accessors return null once a view is gone. onReloadData then
 * copies one goods record into those views and may run many times on the same cell.
 */
#include "goods/catalogue/GoodsCell_second.h"

#include "goods/catalogue/GoodsCell.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsSelectCell.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace {

constexpr double kSecondPhotoHeight = 193;
const sys::Color kOriginalPriceGrey = sys::Color::rgb255(197, 197, 197);

// Runs during static initialisation, so the cell can be made by its class name without other code
// calling this one. The factory itself runs later, when a cell is asked for.
[[maybe_unused]] const bool registeredGoodsCellSecond =
    sys::ClassRegistry::registerClass("GoodsCell_second", "TNCollectionViewCell", [] {
        const sys::Size size = GoodsCell_second::cellSize();
        return std::static_pointer_cast<sys::Object>(
            GoodsCell_second::create({0, 0, size.width, size.height}));
    });

}  // namespace

// Coordinates derive from cellSize(), 145 by 278: the photo takes y 0 to 193, the title 199 to 235
// and the price row 241 to 261.
std::vector<sys::ViewPtr> GoodsCell_second::build(sys::Object*) {
    const sys::Size size = cellSize();
    auto cell = std::make_shared<GoodsCell_second>();
    cell->setFrame({0, 0, size.width, size.height});
    cell->setBackgroundColor(sys::Color::whiteColor());
    const auto content = cell->contentView();
    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, size.width, kSecondPhotoHeight});
    photo->setClipsToBounds(true);
    photo->setContentMode(sys::ContentMode::ScaleAspectFill);
    content->addSubview(photo);
    auto soldOut =
        std::make_shared<sys::ImageView>(sys::Image::named(GoodsSelectCell::kSoldOutImage));
    soldOut->setCenter({size.width / 2, kSecondPhotoHeight / 2});
    soldOut->setHidden(true);
    content->addSubview(soldOut);
    auto title =
        std::make_shared<sys::Label>(sys::Rect{6, kSecondPhotoHeight + 6, size.width - 12, 36});
    title->setFont(sys::Font::system(12));
    title->setTextColor(sys::Color::white(0.2));
    title->setNumberOfLines(2);
    content->addSubview(title);
    auto price = std::make_shared<sys::Label>(sys::Rect{6, kSecondPhotoHeight + 48, 70, 20});
    price->setFont(sys::Font::boldSystem(14));
    price->setTextColor(sys::Color::rgba(1, 0, 0));
    content->addSubview(price);
    // The original price, struck through by a rule across it.
    auto original =
        std::make_shared<sys::View>(sys::Rect{78, kSecondPhotoHeight + 48, size.width - 84, 20});
    // The label sits in a container with the strike rule, so hiding the container hides both. The
    // container runs from x 78 to 139, leaving the same margin of 6 as on the left.
    auto originalLabel = std::make_shared<sys::Label>(original->bounds());
    originalLabel->setFont(sys::Font::system(11));
    originalLabel->setTextColor(kOriginalPriceGrey);
    original->addSubview(originalLabel);
    auto strike = std::make_shared<sys::View>(sys::Rect{0, 10, original->bounds().width() - 10, 1});
    strike->setBackgroundColor(kOriginalPriceGrey);
    original->addSubview(strike);
    content->addSubview(original);

    // The fields are weak, so they must be set while the local owners still live; after the return
    // only the view tree owns these views.
    cell->photoIV_ = photo;
    cell->soldoutIV_ = soldOut;
    cell->titleLabel_ = title;
    cell->priceLabel_ = price;
    cell->originalPriceLabel_ = originalLabel;
    cell->originalPriceView_ = original;
    return {cell};
}

std::shared_ptr<GoodsCell_second> GoodsCell_second::create(sys::Rect frame) {
    // A function-local static registers the builder once, on the first call, and it must come
    // before the load below, which looks the name up.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    const auto views = sys::Nib::loadNibNamed(kNibName);
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<GoodsCell_second>(views.back());
    if (cell) cell->setFrame(frame);
    return cell;
}

void GoodsCell_second::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto goods = std::dynamic_pointer_cast<GoodsItem>(item);
    // A record of another type, or a cell whose photo view is gone, leaves the present contents
    // untouched.
    if (!goods || !photoIV()) return;
    titleLabel()->setText(goods->title());
    priceLabel()->setText("￥" + goods->price());
    // The hidden flag is set both ways because cells are reused: one that last showed "￥120" must
    // drop it for goods without an original price. The old text may stay, since its container is
    // hidden.
    const bool hasOriginal = !goods->originalPrice().empty();
    if (hasOriginal) originalPriceLabel()->setText("￥" + goods->originalPrice());
    originalPriceView()->setHidden(!hasOriginal);
    sys::setImageWithURL(photoIV(), goods->img(), sys::Image::named(GoodsCell::kPlaceholder),
                         sys::ImageDownloadOptions::RetryFailed);
}
