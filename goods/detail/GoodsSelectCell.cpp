/*
 * Builds a goods cell in code, registers that builder under the interface file's name, and fills
 * the cell from a GoodsItem. create loads through the registered builder, and the class registry
 * entry goes through create, so both routes give the same laid-out cell. The picked state is kept
 * on the goods, not in the cell: refreshSelectButton reads it each time it paints. Taps and
 * finished long presses go to a weakly held delegate, which has to change the flag and have the
 * cell repainted.
 */
#include "goods/detail/GoodsSelectCell.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/Nib.h"
#include "ui/NSString_Extra.h"

namespace {

const sys::Color kSelectedGreen = sys::Color::rgb255(35, 177, 19);
const sys::Color kGrey = sys::Color::rgb255(197, 197, 197);
const sys::Color kPureRed = sys::Color::rgba(1, 0, 0);

constexpr double kPhotoHeight = 193;
constexpr double kSelectSize = 24;

// Grids that make their cells by class name get the cell of the interface file.
[[maybe_unused]] const bool registeredGoodsSelectCell =
    sys::ClassRegistry::registerClass("GoodsSelectCell", "TNCollectionViewCell", [] {
        const sys::Size size = GoodsSelectCell::cellSize();
        return std::static_pointer_cast<sys::Object>(
            GoodsSelectCell::create({0, 0, size.width, size.height}));
    });

}  // namespace

// The cell keeps only weak pointers to its subviews, so each one must be added to the content
// view, which owns it, before the local pointers here go away. The cell is the only top-level
// object returned.
std::vector<sys::ViewPtr> GoodsSelectCell::build(sys::Object* owner) {
    (void)owner;
    const sys::Size size = cellSize();
    auto cell = std::make_shared<GoodsSelectCell>();
    cell->setFrame({0, 0, size.width, size.height});
    cell->setBackgroundColor(sys::Color::whiteColor());
    const auto content = cell->contentView();

    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, size.width, kPhotoHeight});
    photo->setClipsToBounds(true);
    photo->setBackgroundColor(sys::Color::white(0.96));
    content->addSubview(photo);

    auto soldOut = std::make_shared<sys::ImageView>(sys::Image::named(kSoldOutImage));
    soldOut->setCenter({size.width / 2, kPhotoHeight / 2});
    // Stays hidden until onReloadData finds goods that are off the shelf.
    soldOut->setHidden(true);
    content->addSubview(soldOut);

    auto title = std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 6, size.width - 12, 36});
    title->setFont(sys::Font::system(12));
    title->setTextColor(sys::Color::white(0.2));
    title->setNumberOfLines(2);
    content->addSubview(title);

    auto price = std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 48, size.width - 12, 20});
    price->setFont(sys::Font::boldSystem(14));
    content->addSubview(price);

    // Narrower than the other labels to leave room for the select button: it ends at x 6 + 105 =
    // 111, and the button starts at 145 - 24 - 8 = 113. Their heights overlap, 263 to 281 against
    // 268 to 292.
    auto points =
        std::make_shared<sys::Label>(sys::Rect{6, kPhotoHeight + 70, size.width - 40, 18});
    points->setFont(sys::Font::system(11));
    points->setTextColor(kGrey);
    content->addSubview(points);

    auto select = std::make_shared<sys::Button>(sys::Rect{
        size.width - kSelectSize - 8, size.height - kSelectSize - 12, kSelectSize, kSelectSize});
    // Half the side length turns the square button into a circle.
    select->layer().cornerRadius = kSelectSize / 2;
    select->setTitle("✓");
    select->setTitleColor(sys::Color::whiteColor());
    select->setAccessibilityIdentifier("goods.select");
    // The cell owns the button through its content view, so a strong capture in the action would
    // form a cycle and the cell would never be freed.
    const std::weak_ptr<GoodsSelectCell> weakCell = cell;
    select->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control& sender) {
        if (const auto c = weakCell.lock()) c->onClickSelectButton(sender);
    });
    content->addSubview(select);

    cell->photoView_ = photo;
    cell->title_ = title;
    cell->priceLabel_ = price;
    cell->choulaoLabel_ = points;
    cell->soldOutIV_ = soldOut;
    cell->selectButton_ = select;
    cell->awakeFromNib();
    return {cell};
}

// The static local registers the builder once, on the first call, and has to come before the load
// that looks it up by name. The result is null when nothing is loaded or the last object is not a
// GoodsSelectCell. The subviews are placed for cellSize() and have no autoresizing mask set, so a
// frame of another size does not rearrange them.
std::shared_ptr<GoodsSelectCell> GoodsSelectCell::create(sys::Rect frame) {
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    const auto views = sys::Nib::loadNibNamed(kNibName);
    // The file's last top-level object is the cell.
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<GoodsSelectCell>(views.back());
    if (cell) cell->setFrame(frame);
    return cell;
}

// Relies on weak_from_this, so a shared_ptr must already own the cell, as it does in build. The
// static cast holds because the weak pointer comes from this very object.
void GoodsSelectCell::awakeFromNib() {
    auto press = std::make_shared<sys::LongPressGestureRecognizer>();
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    press->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (const auto self = std::static_pointer_cast<GoodsSelectCell>(weakSelf.lock())) {
            self->longPressed(recognizer);
        }
    });
    addGestureRecognizer(press);
}

// Null when the cell has no model item or one of another type; callers here check for that.
std::shared_ptr<GoodsItem> GoodsSelectCell::goods() const {
    return std::dynamic_pointer_cast<GoodsItem>(modelItem());
}

// Cells are reused, so each property touched here is set for both outcomes and nothing of the
// previous goods stays behind. An item that is not a GoodsItem, or a cell without its subviews,
// returns early and leaves the look as it was.
void GoodsSelectCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto record = std::dynamic_pointer_cast<GoodsItem>(item);
    const auto photo = photoView();
    if (!record || !photo) return;
    title()->setText(record->title());
    // A text that is not set shows nothing at all, not the bare prefix.
    const auto priceText = record->priceText();
    // A price of "459" gives "￥459". A text that is set but empty still gets its prefix, so empty
    // points show as "积分：".
    priceLabel()->setText(priceText ? *appendObject("￥", *priceText) : std::string());
    const auto pointText = record->pointText();
    choulaoLabel()->setText(pointText ? *appendObject("积分：", *pointText) : std::string());
    sys::setImageWithURL(photo, record->img());
    // Reads the goods through modelItem() and not through item, so the base class must have stored
    // the new item by now.
    refreshSelectButton();
    // A square picture is shown whole inside the 145 x 193 box; another one fills the box, and
    // clipping cuts off what sticks out.
    photo->setContentMode(record->isSquare() ? sys::ContentMode::ScaleAspectFit
                                             : sys::ContentMode::ScaleAspectFill);
    const bool offShelf = record->soldType() != 0;
    soldOutIV()->setHidden(!offShelf);
    priceLabel()->setTextColor(offShelf ? kGrey : kPureRed);
}

void GoodsSelectCell::refreshSelectButton() {
    const auto record = goods();
    if (const auto button = selectButton()) {
        button->setBackgroundColor(record && record->isSel() ? kSelectedGreen : kGrey);
    }
}

// The flag is written before the repaint, which reads it. It is written to the GoodsItem itself,
// so other holders of the same object see the change. Without goods the button just turns grey.
void GoodsSelectCell::refreshSelectedStatusWithGoodsSHoppingcart(const GoodsShoppingCart& cart) {
    if (const auto record = goods()) record->setIsSel(cart.isGoodsInShoppingCart(record));
    refreshSelectButton();
}

void GoodsSelectCell::onClickSelectButton(sys::Control& sender) {
    (void)sender;
    const auto delegate = delegate_.lock();
    if (delegate && goods()) delegate->goodsCellSelectedItem(goods());
}

// The recogniser also reports states such as Began and Changed; acting on Ended alone gives one
// call per press. The delegate is asked first whether it takes long presses, and the default
// answer is no.
void GoodsSelectCell::longPressed(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    const auto delegate = delegate_.lock();
    if (delegate && delegate->implementsLongPressed() && goods()) {
        delegate->goodsCellLongPressed(goods());
    }
}
