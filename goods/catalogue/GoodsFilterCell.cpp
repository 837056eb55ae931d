/*
 * Builds and fills the brand tile of the goods filter. The registered builder creates the cell
 * with a name, a logo and a frame label stacked in that order, and the cell keeps weak references
 * to them. Setting an item shows the name at once and starts loading the logo, whose arrival hides
 * the name. The chosen mark is painted separately as the frame's border, so a touch can repaint it
 * without reloading the picture.
 */
#include "goods/catalogue/GoodsFilterCell.h"

#include "account/SessionSteps.h"
#include "goods/catalogue/BrandModelItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

namespace {

// The tile the interface file lays out; the collection view gives it its real frame.
constexpr sys::Size kTile{106, 40};

}  // namespace

std::vector<sys::ViewPtr> GoodsFilterCell::build(sys::Object* owner) {
    (void)owner;
    auto cell = std::make_shared<GoodsFilterCell>();
    cell->setFrame({0, 0, kTile.width, kTile.height});
    cell->setBackgroundColor(sys::Color::whiteColor());
    // All three subviews stretch with the tile, since the collection view resizes it after it is
    // built at 106 by 40.
    const unsigned stretch = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;

    auto name = std::make_shared<sys::Label>(sys::Rect{4, 0, kTile.width - 8, kTile.height});
    name->setFont(sys::Font::system(12));
    name->setTextColor(sys::Color::white(0.3));
    name->setTextAlignment(sys::TextAlignment::Center);
    name->setAutoresizingMask(stretch);
    cell->contentView()->addSubview(name);

    auto logo =
        std::make_shared<sys::ImageView>(sys::Rect{8, 4, kTile.width - 16, kTile.height - 8});
    logo->setContentMode(sys::ContentMode::ScaleAspectFit);
    logo->setAutoresizingMask(stretch);
    cell->contentView()->addSubview(logo);

    // An empty label serves only for its border; being added last, it lies above the name and
    // logo.
    auto frame = std::make_shared<sys::Label>(sys::Rect{2, 2, kTile.width - 4, kTile.height - 4});
    frame->setBackgroundColor(sys::Color::clear());
    frame->layer().borderColor = sys::Color::rgb255(255, 100, 165);
    frame->setAutoresizingMask(stretch);
    cell->contentView()->addSubview(frame);

    // The content view owns the subviews and the cell refers to them weakly, so they must have
    // been added before the local pointers go away.
    cell->nameLabel_ = name;
    cell->photoIV_ = logo;
    cell->selLabel_ = frame;
    return {cell};
}

void GoodsFilterCell::registerNib() {
    // The static's initialiser runs once per process, so repeated calls cost nothing; the comma
    // makes the result true whatever the registration returns.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
}

void GoodsFilterCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto name = nameLabel();
    const auto logo = photoIV();
    const auto brand = std::dynamic_pointer_cast<BrandModelItem>(item);
    // With no brand the method returns before changing anything, so the tile keeps its earlier
    // name, logo and border.
    if (!name || !logo || !brand) return;
    name->setText(brand->name());
    name->setHidden(false);
    // A reused tile may still be loading its previous brand's logo, so that load is cancelled and
    // the old picture cleared before the new brand's starts.
    sys::cancelCurrentImageLoad(*logo);
    logo->setImage(nullptr);
    logo->setHidden(false);
    if (!brand->logo().empty()) {
        // The logo replaces the name once it has arrived.
        const std::weak_ptr<sys::Label> weakName = name;
        sys::setImageWithURL(
            logo, brand->logo(), nullptr, sys::ImageDownloadOptions::RetryFailed,
            inSession([weakName](sys::ImagePtr, const std::optional<sys::Error>& error,
                                 sys::ImageCacheType, const std::string&) {
                const auto label = weakName.lock();
                // After a failed load the name stays visible, so the tile is never left blank; the
                // label may also be gone by then.
                if (label && !error) label->setHidden(true);
            }));
    }
    refreshSelectedStatusWithItem(item);
}

void GoodsFilterCell::refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item) {
    const auto brand = std::dynamic_pointer_cast<SelModelItem>(item);
    // A null item, or one that carries no mark, paints as not chosen: width 0.
    if (const auto frame = selLabel()) frame->layer().borderWidth = brand && brand->isSel() ? 1 : 0;
}
