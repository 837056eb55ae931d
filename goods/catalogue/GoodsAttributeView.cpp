/*
 * Stacks one line view per attribute and gathers their choices. A tap travels from an option to
 * its line, then to lineAttributeViewSelected here, and on to the delegate, which can read the
 * result through getAttributes.
 */
#include "goods/catalogue/GoodsAttributeView.h"

GoodsAttributeView::GoodsAttributeView(sys::Rect frame) : sys::View(frame) {}

void GoodsAttributeView::setupViewWithDataArray(const std::vector<sys::Value>& attributes) {
    const double width = frame().width();
    double y = kLineSpacing;
    const auto self = std::static_pointer_cast<GoodsAttributeView>(shared_from_this());
    for (const sys::Value& attribute : attributes) {
        auto line = std::make_shared<LineAttributeView>(sys::Rect{0, 0, width, 0});
        line->setDelegate(std::static_pointer_cast<LineAttributeViewDelegate>(self));
        // The line is its options' delegate, so it must be held before it builds them.
        attributeViewArray_.push_back(line);
        line->setupButtonViewWithData(attribute);
        // The line's height is known only after its options are laid out, so it is placed
        // afterwards.
        const sys::Size size = line->frame().size;
        line->setFrame({0, y, size.width, size.height});
        addSubview(line);
        y += size.height + kLineSpacing;
    }
    setFrame({frame().x(), frame().y(), width, y});
}

void GoodsAttributeView::resetView() {
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    attributeViewArray_.clear();
}

std::vector<sys::Value> GoodsAttributeView::getAttributes() const {
    std::vector<sys::Value> chosen;
    for (const auto& line : attributeViewArray_) {
        // A line without a choice has no attributeView and adds nothing, so positions in the
        // result do not match line numbers.
        if (!line->attributeView()) continue;
        const std::string text = line->attributeView()->getText();
        if (!text.empty()) chosen.emplace_back(text);
    }
    return chosen;
}

void GoodsAttributeView::lineAttributeViewSelected(LineAttributeView& line) {
    (void)line;
    if (const auto delegate = delegate_.lock()) delegate->GoodsAttributeViewSelected(*this);
}
