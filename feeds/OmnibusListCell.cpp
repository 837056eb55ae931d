/*
 * Builds a feed row in code, a picture above a title on a card, and fills it later from the
 * omnibus of its entry. The views belong to the card; the cell holds them weakly and locks each
 * one before use.
 */
#include "feeds/OmnibusListCell.h"

#include "feeds/EssenceModelItem.h"
#include "feeds/FeedRowCard.h"
#include "feeds/OmnibusModel.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

TN_REGISTER_TABLE_CELL(OmnibusListCell, TNTableViewCell);

// The comma expression registers the builder during static initialization and then yields true;
// the constant exists for that side effect.
const bool OmnibusListCell::nibRegistered_ = (sys::Nib::registerBuilder(kNibName, build), true);

std::vector<sys::ViewPtr> OmnibusListCell::build(sys::Object*) {
    auto cell = std::make_shared<OmnibusListCell>(sys::TableViewCellStyle::Default, kNibName);
    const double width = sys::TableViewCell::kDefaultWidth;
    const auto card = addFeedRowCard(*cell, kHeight);
    auto photo = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width - 20, 320});
    photo->setContentMode(sys::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    photo->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    card->addSubview(photo);
    cell->photoIV_ = photo;
    // Starting at 12 with width - 44 leaves 12 on the right within the picture's width: (width -
    // 20) - 12 - (width - 44) = 12.
    auto title = std::make_shared<sys::Label>(sys::Rect{12, 330, width - 44, 30});
    title->setFont(sys::Font::boldSystem(15));
    title->setTextColor(sys::Color::white(0.15));
    title->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    card->addSubview(title);
    cell->titleLabel_ = title;
    return {cell};
}

void OmnibusListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(item);
    if (!entry || !entry->omnibusItem()) return;
    if (const auto photo = photoIV()) {
        sys::setShowActivityIndicatorView(photo, true);
        sys::setImageWithURL(photo, entry->omnibusItem()->photo());
    }
    if (const auto title = titleLabel()) title->setText(entry->omnibusItem()->title());
}

std::optional<double> OmnibusListCell::cellHeight(const std::shared_ptr<TNModelItem>&,
                                                  std::int64_t) {
    return kHeight;
}
