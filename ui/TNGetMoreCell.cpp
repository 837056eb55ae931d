/*
 * Builds a table row whose text and indicator switch together between idle and loading. The
 * indicator's animation is the one record of the loading state, which isLoading reads back. The
 * label has no width until it is first centred, normally by layoutSubviews.
 */
#include "ui/TNGetMoreCell.h"

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

namespace {

constexpr double kLabelHeight = 44;

}  // namespace

TNGetMoreCell::TNGetMoreCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : sys::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(sys::Color::clear());
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);

    indicator_ =
        std::make_shared<sys::ActivityIndicatorView>(sys::ActivityIndicatorViewStyle::Gray);
    indicator_->setCenter({60, 25});
    // With the indicator hidden when stopped, the idle row shows its text alone.
    indicator_->setHidesWhenStopped(true);
    contentView()->addSubview(indicator_);

    label_ = std::make_shared<sys::Label>(sys::Rect{0, 0, 0, 35});
    label_->setBackgroundColor(sys::Color::clear());
    label_->setTextColor(sys::Color::rgb255(110, 110, 110));
    label_->setFont(sys::Font::boldSystem(13));
    label_->setText(kIdleText);
    contentView()->addSubview(label_);
}

void TNGetMoreCell::layoutSubviews() {
    sys::TableViewCell::layoutSubviews();
    centreLabel();
}

void TNGetMoreCell::centreLabel() {
    // For a text 80 wide in a cell 320 wide, the label starts at (320 - 80) / 2 = 120.
    const double textWidth = sys::Font::measure(label_->text(), label_->font()).width;
    label_->setFrame({(frame().width() - textWidth) / 2, 0, textWidth, kLabelHeight});
}

void TNGetMoreCell::startLoading() {
    indicator_->startAnimating();
    label_->setText(kLoadingText);
}

void TNGetMoreCell::stopLoading() {
    indicator_->stopAnimating();
    label_->setText(kIdleText);
    centreLabel();
}

bool TNGetMoreCell::isLoading() const {
    return indicator_->isAnimating();
}
