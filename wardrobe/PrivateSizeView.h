#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "wardrobe/PrivateBaseView.h"
#include "wardrobe/SizeSlider.h"

namespace sys {
class Label;
class Slider;
}  // namespace sys
class AHKSlider;
class FormTextView;

// The private-wardrobe panel of his body size: height, weight and year of birth on three
// sliders, and one price range among the service's chips. A goddess sees it read-only as
// "他的三围". The year of birth travels under "age".
class PrivateSizeView : public PrivateBaseView {
public:
    static constexpr const char* kTitle = "您的三围";
    static constexpr const char* kReadOnlyTitle = "他的三围";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kLoadPath = "/api/tools/size_edit";
    static constexpr const char* kSavePath = "/api/tools/size_add";
    static constexpr const char* kNoPriceMessage = "您还没有选择价位需求哦";
    static constexpr double kSheetHeight = 360;
    static constexpr double kChipSpacing = 15;

    using PrivateBaseView::PrivateBaseView;

    // The stored texts (whole numbers; "age" is the year of birth) and the chosen price id.
    const std::string& height() const { return values_[0]; }
    const std::string& weight() const { return values_[1]; }
    const std::string& age() const { return values_[2]; }
    const std::string& priceID() const { return priceID_; }

    const std::shared_ptr<AHKSlider>& heightSlider() const { return sliders_[0]; }
    const std::shared_ptr<AHKSlider>& weightSlider() const { return sliders_[1]; }
    const std::shared_ptr<AHKSlider>& ageSlider() const { return sliders_[2]; }
    const std::shared_ptr<sys::Label>& heightLabel() const { return labels_[0]; }
    const std::shared_ptr<sys::Label>& weightLabel() const { return labels_[1]; }
    const std::shared_ptr<sys::Label>& ageLabel() const { return labels_[2]; }
    const std::shared_ptr<sys::Label>& title() const { return title_; }
    const sys::ViewPtr& headerView() const { return headerView_; }
    const std::shared_ptr<sys::Label>& headerLabel() const { return headerLabel_; }
    const sys::ViewPtr& priceView() const { return priceView_; }
    const std::vector<std::shared_ptr<FormTextView>>& priceChips() const { return chips_; }

    // Moves each slider, animated, to its stored value, then shows the values.
    void refreshSliderView();
    void heightChanged(sys::Slider& slider) { sliderChanged(0, slider); }
    void weightChanged(sys::Slider& slider) { sliderChanged(1, slider); }
    void ageChanged(sys::Slider& slider) { sliderChanged(2, slider); }
    // The value bubble above the slider being dragged.
    void touchDown(std::size_t index);
    void touchUP();
    // The chips of the price ranges ({"id", "name"} objects), then the saved one chosen.
    void createPriceViewWithInfo(const sys::Value& priceTypes, const std::string& selID);
    // The price range with that id becomes the chosen one; nothing for an empty id.
    void refreshPriceViewWithSelID(const std::string& selID);
    // The man saves; anyone else closes.
    void confirm();

protected:
    void afterInit() override;
    void downloadData() override;
    void setupView() override;

private:
    void buildLayout();
    void loaded(const sys::Value& reply);
    void sliderChanged(std::size_t index, sys::Slider& slider);

    std::array<std::string, 3> values_;
    std::array<std::shared_ptr<AHKSlider>, 3> sliders_;
    std::array<std::shared_ptr<sys::Label>, 3> labels_;
    // The sliders touched: a late load leaves where the man put them (not the goddess's).
    std::array<bool, 3> touched_{};
    std::string priceID_;
    std::vector<std::shared_ptr<FormTextView>> chips_;
    std::shared_ptr<sys::Label> title_;
    sys::ViewPtr headerView_;
    std::shared_ptr<sys::Label> headerLabel_;
    sys::ViewPtr priceView_;
};
