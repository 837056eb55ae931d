/*
 * Builds the row's two labels once, during the cell's initialization: an attributed title whose
 * figures come from the class constants, then a grey note hung from the title's bottom edge, so
 * the title needs its frame first.
 */
#include "rewards/HeaderCell.h"

#include "platform/uikit/Label.h"

HeaderCell::HeaderCell(std::string reuseIdentifier)
    : sys::TableViewCell(sys::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void HeaderCell::afterInit() {
    sys::TableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const sys::Color orange{1.0, 0.5, 0.0, 1.0};
    const std::string friends = std::to_string(kInvitedFriends);
    const std::string flowers = std::to_string(kEarnedFlowers);
    const sys::Font font = sys::Font::system(16);
    sys::AttributedString title("已邀请 ", font);
    title.append(sys::AttributedString(friends, font, orange));
    title.append(sys::AttributedString(" 位好友，获得 ", font));
    title.append(sys::AttributedString(flowers, font, orange));
    title.append(sys::AttributedString(" 女神花", font));

    // The width leaves 20 points on either side and is read from the bounds at this moment: a cell
    // 320 wide gets a title of 280.
    titleLabel_ = sys::View::make<sys::Label>(sys::Rect{20, 25, bounds().width() - 40, 20});
    titleLabel_->setBackgroundColor(sys::Color::clear());
    titleLabel_->setAttributedText(std::move(title));
    contentView()->addSubview(titleLabel_);

    noteLabel_ = sys::View::make<sys::Label>(sys::Rect{20, titleLabel_->frame().maxY(), 0, 0});
    noteLabel_->setFont(sys::Font::system(14));
    noteLabel_->setTextColor(sys::Color::white(2.0 / 3));
    noteLabel_->setBackgroundColor(sys::Color::clear());
    noteLabel_->setText(kRewardNote);
    // Grows the zero-sized frame to the text, so the font and the text have to be set before it.
    noteLabel_->sizeToFit();
    contentView()->addSubview(noteLabel_);
}
