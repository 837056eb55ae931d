/*
 * Builds the notice card's views in code and sizes the card to its content. onReloadData fills the
 * views and records a picture height and an icon width; layoutSubviews combines those two numbers
 * with the measured text into frames. cellHeight runs the layout on a prototype and reads the
 * card's bottom edge, so row height and visible layout come from one calculation.
 */
#include "chat/SysListCell.h"

#include <algorithm>

#include "chat/SysListItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"

TN_REGISTER_TABLE_CELL(SysListCell, TNTableViewCell);

namespace {

constexpr double kSysCardMargin = 10;
constexpr double kSysDateHeight = 30;
constexpr double kSysTextInset = 10;
constexpr double kSysTextFontSize = 14;

}  // namespace

// The interface file "SysListCell".
struct SysListCellNib {
    // Most frames set here are starting values: layoutSubviews replaces those of the picture, text
    // and icon and the card's height. The date's frame and the card's position and width stay as
    // given.
    static std::vector<sys::ViewPtr> build(sys::Object*) {
        auto cell =
            sys::Object::make<SysListCell>(sys::TableViewCellStyle::Default, SysListCell::kNibName);
        cell->setFrame({0, 0, 320, 200});
        cell->setSelectionStyle(sys::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(sys::Color::clear());
        cell->contentView()->setBackgroundColor(sys::Color::clear());
        const auto content = cell->contentView();

        auto date = sys::Object::make<sys::Label>(sys::Rect{0, 0, 320, kSysDateHeight});
        date->setFont(sys::Font::system(12));
        date->setTextColor(sys::Color::rgb255(153, 153, 153));
        date->setTextAlignment(sys::TextAlignment::Center);
        content->addSubview(date);

        auto card =
            sys::Object::make<sys::View>(sys::Rect{kSysCardMargin, kSysDateHeight, 300, 100});
        card->setBackgroundColor(sys::Color::whiteColor());
        card->layer().cornerRadius = 5;
        card->setClipsToBounds(true);
        content->addSubview(card);

        auto photo = sys::Object::make<sys::ImageView>(sys::Rect{0, 0, 300, 0});
        photo->setContentMode(sys::ContentMode::ScaleAspectFill);
        photo->setClipsToBounds(true);
        photo->setBackgroundColor(sys::Color::white(0.9));
        card->addSubview(photo);

        auto text = sys::Object::make<sys::Label>(sys::Rect{kSysTextInset, 0, 280, 20});
        text->setFont(sys::Font::system(kSysTextFontSize));
        text->setTextColor(sys::Color::rgb255(51, 51, 51));
        text->setNumberOfLines(0);
        card->addSubview(text);

        auto link = sys::Object::make<sys::ImageView>(sys::Rect{300, 0, 0, 35});
        link->setImage(sys::Image::named("msg_link"));
        link->setContentMode(sys::ContentMode::Center);
        link->setClipsToBounds(true);
        card->addSubview(link);

        // The cell holds these views weakly. Each has already been added to a superview, which
        // keeps it alive after the local pointers go; an outlet set without that step would expire
        // on return.
        cell->dateLabel_ = date;
        cell->infoView_ = card;
        cell->photoIV_ = photo;
        cell->contentLabel_ = text;
        cell->linkIV_ = link;
        return {cell};
    }
};

namespace {

// The initializer runs the registration during static initialization, and the comma expression
// supplies the bool. loadNibNamed in cellHeight relies on this builder being registered under the
// same name.
[[maybe_unused]] const bool sysListCellNibRegistered =
    (sys::Nib::registerBuilder(SysListCell::kNibName, SysListCellNib::build), true);

}  // namespace

void SysListCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto card = std::dynamic_pointer_cast<SysListItem>(item);
    // An item of another type leaves the row as it was.
    if (!card) return;
    if (const auto label = dateLabel()) label->setText(card->format_time);
    if (const auto photo = photoIV()) {
        // Stops the load of the row's previous item before clearing, so that a late picture cannot
        // appear on the new card.
        sys::cancelCurrentImageLoad(*photo);
        photo->setImage(nullptr);
        if (!card->img.empty()) sys::setImageWithURL(photo, card->img);
    }
    // A zero collapses the picture or the icon in layoutSubviews, so neither needs hiding or
    // removing.
    photoIVHeight_ = card->img.empty() ? 0 : kPhotoHeight;
    linkIVWidth_ = card->link.empty() ? 0 : kLinkIconWidth;
    if (const auto label = contentLabel()) label->setText(card->info);
    setNeedsLayout();
}

void SysListCell::layoutSubviews() {
    TNTableViewCell::layoutSubviews();
    const auto card = infoView();
    const auto photo = photoIV();
    const auto text = contentLabel();
    const auto link = linkIV();
    // The outlets are filled by the nib builder alone; a cell made any other way has none and
    // skips the layout.
    if (!card || !photo || !text || !link) return;
    const double width = card->frame().width();
    photo->setFrame({0, 0, width, photoIVHeight_});
    // On a card 300 wide the text gets 300 - 20 = 280, or 245 when the link icon takes its 35.
    const double textWidth = width - 2 * kSysTextInset - linkIVWidth_;
    const double textHeight = sys::Font::measure(text->text(), text->font(), {textWidth, 0}).height;
    // The body is the area below the picture, at least as tall as the icon when there is a link.
    // Text 12 high needs 32, which a link raises to 35; the text then starts (35 - 12) / 2 = 11.5
    // below the picture.
    const double body = std::max(textHeight + 2 * kSysTextInset, linkIVWidth_ > 0 ? 35.0 : 0.0);
    text->setFrame(
        {kSysTextInset, photoIVHeight_ + (body - textHeight) / 2, textWidth, textHeight});
    link->setFrame({width - linkIVWidth_, photoIVHeight_ + (body - 35) / 2, linkIVWidth_, 35});
    // The card's position and width are kept and only its height follows the content: a 150
    // picture over a body of 35 makes 185.
    const sys::Rect frame = card->frame();
    card->setFrame({frame.x(), frame.y(), width, photoIVHeight_ + body});
}

std::optional<double> SysListCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                              std::int64_t) {
    static const std::shared_ptr<SysListCell> prototype = [] {
        for (const auto& view : sys::Nib::loadNibNamed(kNibName)) {
            if (auto cell = std::dynamic_pointer_cast<SysListCell>(view)) return cell;
        }
        return std::shared_ptr<SysListCell>();
    }();
    // A missing prototype or card gives a row of height 0, not an empty optional.
    if (!prototype) return 0.0;
    prototype->setData(item);
    prototype->setNeedsLayout();
    // Forces the layout now, because the card's frame is read straight afterwards. A card at y 30
    // and 185 high gives a row of 215.
    prototype->layoutIfNeeded();
    const auto card = prototype->infoView();
    return card ? card->frame().maxY() : 0.0;
}
