#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace sys {

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image per state. Looks for a state that
// was not set fall back to the Normal state's.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(Rect frame);
    static std::shared_ptr<Button> withType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    std::string title(ControlState state = ControlState::Normal) const;
    void setAttributedTitle(std::optional<AttributedString> title,
                            ControlState state = ControlState::Normal);
    std::optional<AttributedString> attributedTitle(
        ControlState state = ControlState::Normal) const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::Normal);
    Color titleColor(ControlState state = ControlState::Normal) const;
    // Setting a state's image (or background image) also ends the download on its way into it,
    // if any (see PictureLoad).
    void setImage(ImagePtr image, ControlState state = ControlState::Normal);
    ImagePtr image(ControlState state = ControlState::Normal) const;
    // Images made with Image::resizable stretch between their caps.
    void setBackgroundImage(ImagePtr image, ControlState state = ControlState::Normal);
    ImagePtr backgroundImage(ControlState state = ControlState::Normal) const;
    // The downloads on their way into a state's image and background image.
    PictureLoad& imageLoad(ControlState state) { return imageLoads_[static_cast<unsigned>(state)]; }
    PictureLoad& backgroundImageLoad(ControlState state) {
        return backgroundImageLoads_[static_cast<unsigned>(state)];
    }

    std::string currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    ImagePtr currentImage() const { return image(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImage(state()); }

    // The label and image view the button shows its title and image in (font, alignment, ...).
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string displayText() const override { return currentTitle(); }
    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;

protected:
    void stateDidChange() override;

private:
    void refresh();
    Size titleSize() const;
    static void endLoad(std::map<unsigned, PictureLoad>& loads, ControlState state);

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgroundImages_;
    std::map<unsigned, PictureLoad> imageLoads_;
    std::map<unsigned, PictureLoad> backgroundImageLoads_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
};

}  // namespace sys
