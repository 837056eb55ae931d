/*
 * Builds a table row from lazily made labels and an image inside a content view, and positions
 * them together with an accessory at the right edge. The getters create their view on first call
 * and request layout, so unused parts stay null and each later step tests for that. layoutSubviews
 * first settles how much width the accessory takes, sizes the content view to the rest, then
 * places the standard views within it. Selection and highlight are two separate flags that share
 * one visual effect, recomputed whenever a setter changes either.
 */
#include "platform/uikit/TableViewCell.h"

#include <algorithm>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace sys {

// The base View is constructed with the default frame first, so bounds() is already 320 x 44 when
// contentView_ is made from it.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, kDefaultWidth, kDefaultHeight}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(bounds())) {
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

// Writes the flags directly instead of going through the virtual setters, so a subclass's
// setSelected or setHighlighted override does not run during reuse.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    highlightContent(false);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Callers must handle null for the Default style. Subtitle gets a 12-point font and keeps the
// label's own colour; Value1 and Value2 get 17 points in grey.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        const bool small = style_ == TableViewCellStyle::Subtitle;
        detailTextLabel_->setFont(Font::system(small ? 12 : 17));
        if (!small) detailTextLabel_->setTextColor(Color::rgb255(142, 142, 147));
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 puts the image behind subviews the content view already has, whichever getter
        // was called first.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// Stores the type and asks for layout, because any type but None narrows the content view by
// kAccessoryWidth.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

// The old view is detached before the pointer is overwritten, otherwise it would stay in the cell
// with nothing here referring to it. Null just removes it and gives its width back to the content.
// The view is a child of the cell, not of contentView_, since it sits beside the content.
void TableViewCell::setAccessoryView(ViewPtr view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
    // Either flag keeps the content highlighted, so deselecting a cell that is still highlighted
    // leaves it lit.
    highlightContent(selected_ || highlighted_);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    highlighted_ = highlighted;
    highlightContent(selected_ || highlighted_);
}

void TableViewCell::setEditing(bool editing, bool animated) {
    (void)animated;
    editing_ = editing;
}

// With selection style None the content stays unlit, though isSelected() and isHighlighted() still
// report the real flags.
void TableViewCell::highlightContent(bool on) {
    on = on && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (textLabel_) textLabel_->setHighlighted(on);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
    if (imageView_) imageView_->setHighlighted(on);
}

void TableViewCell::layoutSubviews() {
    const double width = bounds().width();
    const double height = bounds().height();
    double accessory = 0;
    if (accessoryView_) {
        const Size size = accessoryView_->frame().size;
        accessoryView_->setFrame(
            {width - kMargin - size.width, (height - size.height) / 2, size.width, size.height});
        // The content ends exactly where the accessory view begins. A 20 x 20 view in a 320 x 44
        // cell lands at x 285, y 12, and 320 - (20 + 15) leaves 285 for the content.
        accessory = size.width + kMargin;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        accessory = kAccessoryWidth;
    }
    const double contentWidth = std::max(0.0, width - accessory);
    contentView_->setFrame({0, 0, contentWidth, height});
    layoutStandardViews(contentWidth, height);
}

// The standard views: image at the left margin, then the text; the detail below the text
// (subtitle) or at the right edge (value styles).
void TableViewCell::layoutStandardViews(double width, double height) {
    double x = kMargin;
    if (imageView_ && imageView_->image()) {
        const Size size = imageView_->image()->size();
        imageView_->setFrame({kMargin, (height - size.height) / 2, size.width, size.height});
        // A 30-point-wide image moves the text start from 15 to 60, leaving 320 - 60 - 15 = 245
        // for text. An image view without an image takes no room.
        x += size.width + kMargin;
    }
    const double textWidth = std::max(0.0, width - x - kMargin);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame({x, 0, textWidth, height});
            break;
        case TableViewCellStyle::Subtitle: {
            const double textHeight = textLabel_ ? textLabel_->font().lineHeight() : 0;
            const double detailHeight =
                detailTextLabel_ ? detailTextLabel_->font().lineHeight() : 0;
            // Centres both lines as one block. With line heights 20 and 14 in a 44-point row the
            // text starts at 5 and the detail at 25; a missing label counts as 0, so the other is
            // centred alone.
            const double top = (height - textHeight - detailHeight) / 2;
            if (textLabel_) textLabel_->setFrame({x, top, textWidth, textHeight});
            if (detailTextLabel_) {
                detailTextLabel_->setFrame({x, top + textHeight, textWidth, detailHeight});
            }
            break;
        }
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2: {
            double textRight = width - kMargin;
            if (detailTextLabel_) {
                // The detail takes the room the text leaves, wrapping when it may.
                const double title = textLabel_ && !textLabel_->text().empty()
                                         ? textLabel_->sizeThatFits({}).width + kMargin
                                         : 0;
                // The title is served first. In a 320-point row with an 80-point title, room is
                // 320 - 15 - 15 - 95 = 195; a detail wanting 300 is cut to 195 and starts at 110,
                // so the text ends at 95 and keeps its full 80 points.
                const double room = std::max(0.0, width - kMargin - x - title);
                const Size size = detailTextLabel_->sizeThatFits({room, 0});
                const double detailWidth = std::min(size.width, room);
                const double detailHeight = std::min(size.height, height);
                const double detailX = width - kMargin - detailWidth;
                detailTextLabel_->setFrame(
                    {detailX, (height - detailHeight) / 2, detailWidth, detailHeight});
                textRight = detailX - kMargin;
            }
            if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.0, textRight - x), height});
            break;
        }
    }
}

}  // namespace sys
