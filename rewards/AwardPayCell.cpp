/*
 * Draws one payment method as a table row. The subviews are built on the first reload and owned by
 * the content view, while the cell keeps weak pointers to them; later reloads only refill them
 * from the item.
 */
#include "rewards/AwardPayCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/CommonModelItem.h"

TN_REGISTER_TABLE_CELL(AwardPayCell, TNTableViewCell);

void AwardPayCell::buildOnce() {
    // The icon stands for the whole set: once it lives, the row is built, and a second build would
    // stack duplicate views.
    if (iconIV_.lock()) return;
    const auto& content = contentView();
    setBackgroundColor(sys::Color::whiteColor());
    // A cell without a frame yet is laid out for 320 points: the labels then end at 270 and the
    // check mark starts at 280.
    const double width = frame().width() > 0 ? frame().width() : 320;

    auto icon = std::make_shared<sys::ImageView>(sys::Rect{15, 14, 32, 32});
    content->addSubview(icon);
    iconIV_ = icon;
    auto title = std::make_shared<sys::Label>(sys::Rect{60, 10, width - 110, 20});
    title->setFont(sys::Font::system(15));
    content->addSubview(title);
    titleLabel_ = title;
    auto detail = std::make_shared<sys::Label>(sys::Rect{60, 32, width - 110, 16});
    detail->setFont(sys::Font::system(12));
    detail->setTextColor(sys::Color::white(0.5));
    content->addSubview(detail);
    detailLabel_ = detail;
    auto check = std::make_shared<sys::ImageView>(sys::Rect{width - 40, 20, 20, 20});
    check->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    content->addSubview(check);
    selIV_ = check;
    auto line = std::make_shared<sys::View>(sys::Rect{0, kRowHeight - 0.5, width, 0.5});
    line->setBackgroundColor(sys::Color::white(0.9));
    line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(line);
}

void AwardPayCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    buildOnce();
    const auto method = std::dynamic_pointer_cast<CommonModelItem>(item);
    // Another kind of item leaves the row's contents as they were.
    if (!method) return;
    iconIV()->setImage(sys::Image::named(method->photo()));
    titleLabel()->setText(method->name());
    detailLabel()->setText(method->content());
    // A row without a detail line centres its name.
    sys::Rect title = titleLabel()->frame();
    // Set both ways, since a reused row may have been centred before: without detail (60 - 20) / 2
    // puts the name at 20, otherwise at 10.
    title.origin.y = method->content().empty() ? (kRowHeight - title.height()) / 2 : 10;
    titleLabel()->setFrame(title);
    selIV()->setImage(sys::Image::named(method->isSel() ? "PairCheckMark" : "icon_unsel_gray"));
}

std::optional<double> AwardPayCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kRowHeight;
}
