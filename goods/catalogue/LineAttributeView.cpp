/*
 * Turns one attribute object into a titled block of wrapping options and keeps at most one option
 * chosen. Setup lays the options out from left to right, makes this line the delegate of each, and
 * grows the frame to the last row. A tap runs from the option, which has already flipped itself,
 * to attributeViewSelected, which updates attributeView_ and then tells the line's own delegate.
 */
#include "goods/catalogue/LineAttributeView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"

LineAttributeView::LineAttributeView(sys::Rect frame) : sys::View(frame) {}

void LineAttributeView::setupButtonViewWithData(const sys::Value& attribute) {
    const double contentWidth = frame().width() - 2 * kContentInset;
    auto content = std::make_shared<sys::View>(sys::Rect{kContentInset, 0, contentWidth, 0});

    auto title = std::make_shared<sys::Label>(sys::Rect{0, 0, contentWidth, 10});
    title->setFont(sys::Font::system(8));
    title->setTextColor(sys::Color::rgb255(197, 197, 197));
    title->setText(GlobalConfig::convertToString(attribute["title"]));
    title->sizeToFit();
    content->addSubview(title);

    // An attribute without options keeps its title's height, so the next line never covers it.
    double bottom = title->frame().maxY();
    double x = 0;
    double y = title->frame().maxY() + 2;
    // The options keep this line only as a weak pointer, so options_ and the delegate link form no
    // ownership cycle.
    const auto self = std::static_pointer_cast<LineAttributeView>(shared_from_this());
    const sys::ArrayPtr texts = GlobalConfig::convertToArray(attribute["list"]);
    for (const sys::Value& text : *texts) {
        auto option = std::make_shared<SingleAttributeView>();
        option->setDelegate(std::static_pointer_cast<SingleAttributeViewDelegate>(self));
        option->setText(GlobalConfig::convertToString(text));
        const sys::Size size = option->frame().size;
        // An option that would just reach the right edge wraps too: with a content width of 300,
        // one 60 wide at x = 240 starts a new row.
        if (x + size.width >= contentWidth) {
            x = 0;
            y += size.height + kSpacing;
        }
        option->setFrame({x, y, size.width, size.height});
        x = option->frame().maxX() + kSpacing;
        bottom = option->frame().maxY();
        content->addSubview(option);
        options_.push_back(std::move(option));
    }
    content->setFrame({kContentInset, 0, contentWidth, bottom});
    setFrame({0, 0, contentWidth, bottom});
    addSubview(content);
}

void LineAttributeView::attributeViewSelected(SingleAttributeView& option) {
    if (attributeView_.get() == &option) {
        if (!option.isSelected()) attributeView_ = nullptr;
    } else {
        // setSelected does not call the delegate, so clearing the old choice does not come back
        // into this method.
        if (attributeView_) attributeView_->setSelected(false);
        attributeView_ = std::static_pointer_cast<SingleAttributeView>(option.shared_from_this());
    }
    // Told last, so the delegate already reads the new choice, or none, from attributeView().
    if (const auto delegate = delegate_.lock()) delegate->lineAttributeViewSelected(*this);
}
