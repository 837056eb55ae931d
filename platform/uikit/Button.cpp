/*
 * Keeps a button's titles, colours and pictures by control state and shows those of the current
 * state through one label and one image view. The content setters and stateDidChange end in
 * refresh, which looks the values up again, fills the two views and asks for layout; the inset
 * setters ask for layout alone. layoutSubviews then places image and title as a group, and
 * sizeThatFits measures the same two parts.
 */
#include "platform/uikit/Button.h"

#include <algorithm>
#include <cmath>

namespace sys {

Button::Button(ButtonType type)
    : type_(type),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setFont(Font::system(type == ButtonType::System ? 15 : 18));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setHidden(true);
    imageView_->setHidden(true);
    // Has to come after both views are made, since setTitleColor runs refresh, which uses them.
    setTitleColor(type == ButtonType::System ? Color::rgba(0, 122 / 255.0, 1)
                                             : Color::whiteColor());
}

Button::Button(Rect frame) : Button(ButtonType::Custom) {
    setFrame(frame);
}

std::shared_ptr<Button> Button::withType(ButtonType type) {
    return std::make_shared<Button>(type);
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    // The state given here need not be the current one; refresh shows whatever the lookup yields
    // for the current state.
    setValueForState(titles_, state, std::move(title));
    refresh();
}

// An attributed title wins over a plain one, and its bare text is returned. With neither, the
// result is an empty string, which makes refresh hide the label.
std::string Button::title(ControlState state) const {
    if (auto attributed = valueForState(attributedTitles_, state)) return attributed->string();
    return valueForState(titles_, state).value_or(std::string());
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    setValueForState(attributedTitles_, state, std::move(title));
    refresh();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    return valueForState(attributedTitles_, state);
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    setValueForState(titleColors_, state, color);
    refresh();
}

Color Button::titleColor(ControlState state) const {
    return valueForState(titleColors_, state).value_or(Color::whiteColor());
}

void Button::setImage(ImagePtr image, ControlState state) {
    // Ends the load entered for this same state before the image is stored; loads for other states
    // go on.
    endLoad(imageLoads_, state);
    setValueForState(images_, state, std::move(image));
    refresh();
}

ImagePtr Button::image(ControlState state) const {
    return valueForState(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(ImagePtr image, ControlState state) {
    endLoad(backgroundImageLoads_, state);
    setValueForState(backgroundImages_, state, std::move(image));
    refresh();
}

ImagePtr Button::backgroundImage(ControlState state) const {
    return valueForState(backgroundImages_, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::stateDidChange() {
    refresh();
}

// Does nothing when the state has no load. An ended load keeps its place in the map.
void Button::endLoad(std::map<unsigned, PictureLoad>& loads, ControlState state) {
    if (const auto it = loads.find(static_cast<unsigned>(state)); it != loads.end()) {
        it->second.end();
    }
}

// Puts the current state's title and image into the label and image view.
void Button::refresh() {
    // Read once, so that title, colour and image all belong to the same state.
    const ControlState s = state();
    if (auto attributed = attributedTitle(s))
        titleLabel_->setAttributedText(std::move(attributed));
    else
        titleLabel_->setText(title(s));
    titleLabel_->setTextColor(titleColor(s));
    // Asks the label itself, so plain and attributed titles are covered by one test.
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setImage(image(s));
    imageView_->setHidden(!imageView_->image());
    // refresh runs many times, so a view is added only while it has no parent.
    if (!imageView_->superview()) addSubview(imageView_);
    if (!titleLabel_->superview()) addSubview(titleLabel_);
    setNeedsLayout();
}

Size Button::titleSize() const {
    // Without a title the size is zero, so the image alone makes up the group.
    if (titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits({});
}

// Image and title side by side, centred as a group in the content rectangle (or pushed to an
// edge by the content alignment); each edge inset then moves its own part.
void Button::layoutSubviews() {
    const Rect content = bounds().insetBy(contentInsets_);
    const Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
    Size textSize = titleSize();
    // The title gives way, not the image: with 100 points of content, an image of 30 and a title
    // of 90, the title gets 70. The inner max keeps the width from going negative when the image
    // alone is too wide.
    textSize.width = std::min(textSize.width, std::max(0.0, content.width() - imageSize.width));
    const double groupWidth = imageSize.width + textSize.width;

    double x = content.x();
    switch (contentHorizontalAlignment()) {
        case ControlContentHorizontalAlignment::Left:
            break;
        case ControlContentHorizontalAlignment::Right:
            x = content.maxX() - groupWidth;
            break;
        default:
            // Other alignments are centred: an image of 20 and a title of 40 in 100 points start
            // at 20, which puts the title at 40.
            x = content.x() + (content.width() - groupWidth) / 2;
            break;
    }
    // Takes the height of one part, so image and title are aligned separately and may differ in
    // height.
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
            case ControlContentVerticalAlignment::Top:
                return content.y();
            case ControlContentVerticalAlignment::Bottom:
                return content.maxY() - h;
            default:
                return content.y() + (content.height() - h) / 2;
        }
    };
    // As the image is centred again below, a left inset of 10 alone moves it by 5; left 10 with
    // right -10 moves it by the full 10.
    const Rect imageRect =
        Rect{x, yFor(imageSize.height), imageSize.width, imageSize.height}.insetBy(imageInsets_);
    // The image keeps its natural size in the middle of its inset rectangle.
    imageView_->setFrame({imageRect.midX() - imageSize.width / 2,
                          imageRect.midY() - imageSize.height / 2, imageSize.width,
                          imageSize.height});
    // Unlike the image, the title takes the inset rectangle as its frame, so a left inset of 10
    // alone also narrows it by 10.
    titleLabel_->setFrame(
        Rect{x + imageSize.width, yFor(textSize.height), textSize.width, textSize.height}.insetBy(
            titleInsets_));
}

Size Button::sizeThatFits(Size size) const {
    (void)size;
    // The proposed size is ignored, and title and image insets do not count; content insets do.
    const Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
    const Size textSize = titleSize();
    Size fit{imageSize.width + textSize.width, std::max(imageSize.height, textSize.height)};
    // The background picture sets the size only when there is neither image nor title to measure.
    if (fit.width == 0 && fit.height == 0) {
        if (const ImagePtr background = currentBackgroundImage()) fit = background->size();
    }
    // Rounded up so that the title is not cut by a fraction: 20 + 40.3 with insets of 10 on both
    // sides gives 81, not 80.3.
    return {std::ceil(fit.width + contentInsets_.left + contentInsets_.right),
            std::ceil(fit.height + contentInsets_.top + contentInsets_.bottom)};
}

bool Button::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    return isSingleTapElsewhere(recognizer);
}

}  // namespace sys
