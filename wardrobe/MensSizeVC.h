#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"
#include "wardrobe/SizeSlider.h"

namespace sys {
class BarButtonItem;
class Label;
class Slider;
}  // namespace sys
class AHKSlider;

// The man's own size editor: height, weight and year of birth on three sliders, saved to the
// service and into the signed-in user record.
class MensSizeVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "尺码";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kLoadPath = "/api/tools/size_edit";
    static constexpr const char* kSavePath = "/api/tools/size_add";

    // Runs after a successful save (before the screen leaves, or once it has gone), while the
    // session the save went out under stands.
    void setBlock(std::function<void()> block) { block_ = std::move(block); }

    const std::string& height() const { return values_[0]; }
    const std::string& weight() const { return values_[1]; }
    const std::string& age() const { return values_[2]; }
    const std::shared_ptr<AHKSlider>& slider(std::size_t index) const { return sliders_[index]; }
    const std::shared_ptr<sys::Label>& label(std::size_t index) const { return labels_[index]; }
    const sys::ViewPtr& sliderView() const { return sliderView_; }
    const std::shared_ptr<sys::BarButtonItem>& confirmItem() const { return confirmItem_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void downloadData();
    // Moves each slider, animated, to its stored value, then shows the values.
    void refreshSliderView();
    void heightChanged(sys::Slider& slider) { sliderChanged(0, slider); }
    void weightChanged(sys::Slider& slider) { sliderChanged(1, slider); }
    void ageChanged(sys::Slider& slider) { sliderChanged(2, slider); }
    void confirm();

private:
    void setupView();
    void loaded(const sys::Value& reply);
    // After a failed load: the sliders of the record's values move to them.
    void showRecord(const std::array<std::string, 3>& record);
    void saved();
    void sliderChanged(std::size_t index, sys::Slider& slider);
    void syncTexts();

    std::function<void()> block_;
    std::array<std::string, 3> values_;
    // The user record's sizes as the screen found them.
    std::array<std::string, 3> record_;
    std::array<std::shared_ptr<AHKSlider>, 3> sliders_;
    std::array<std::shared_ptr<sys::Label>, 3> labels_;
    // The sliders the man has touched: a late load leaves them where he put them.
    std::array<bool, 3> touched_{};
    sys::ViewPtr sliderView_;
    std::shared_ptr<sys::BarButtonItem> confirmItem_;
};
