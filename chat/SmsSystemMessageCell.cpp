/*
 * Shows a message's text in a rounded pill and measures the row from that same pill. Display and
 * measuring both go through showText, so they set up the text alike; cellHeight does it on one
 * prototype kept for the run.
 */
#include "chat/SmsSystemMessageCell.h"

#include "chat/MessageModel.h"
#include "ui/DynamicTextView.h"

TN_REGISTER_TABLE_CELL(SmsSystemMessageCell, TNTableViewCell);

void SmsSystemMessageCell::afterInit() {
    TNTableViewCell::afterInit();
    setBackgroundColor(sys::Color::clear());
    contentView()->setBackgroundColor(sys::Color::clear());
    setupView();
}

void SmsSystemMessageCell::setupView() {
    textView_ = sys::View::make<DynamicTextView>(sys::Rect{});
    // A row 320 wide limits the pill to 300, which leaves at least 10 on each side once it is
    // centred.
    textView_->setMaxSize({frame().size.width - 20, 0});
    textView_->setFontSize(12);
    textView_->setInsetEdge({3, 15, 3, 15});
    textView_->setBgColor(sys::Color::rgb255(197, 197, 197));
    textView_->setAlpha(1);
    textView_->setTextColor(sys::Color::whiteColor());
    textView_->setCircle(true);
    addSubview(textView_);
}

void SmsSystemMessageCell::showText(const std::shared_ptr<TNModelItem>& item) {
    const auto model = std::dynamic_pointer_cast<MessageModel>(item);
    // An item of another type empties the pill, so a reused row does not keep its former text.
    textView_->setText(model ? model->content : std::string());
}

void SmsSystemMessageCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    showText(item);
    // Follows showText because the pill's size depends on its text. With the row height from
    // cellHeightOfModel, centring leaves 10 above and below.
    textView_->setCenter({frame().size.width / 2, frame().size.height / 2});
}

double SmsSystemMessageCell::cellHeightOfModel(const std::shared_ptr<TNModelItem>& item) {
    showText(item);
    return textView_->frame().size.height + 20;
}

std::optional<double> SmsSystemMessageCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                       std::int64_t /*cellWidth*/) {
    static const auto prototype = sys::View::make<SmsSystemMessageCell>();
    return prototype->cellHeightOfModel(item);
}
