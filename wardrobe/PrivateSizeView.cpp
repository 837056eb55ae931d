/*
 * Builds the sheet on which the man sets three body values and a price range, fills it from the
 * service and sends it back. The index 0, 1, 2 ties together caption, row, range, key, slider,
 * label and stored text, so their orders must agree. A load writes the stored texts and moves the
 * sliders; a moved slider writes its text back, and saving reads those texts and the chosen price
 * id. The sliders are made in setupView, which must therefore have run before a reply is handled.
 */
#include "wardrobe/PrivateSizeView.h"

#include <cmath>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/AHKSlider.h"
#include "ui/FormTextView.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr const char* kPanelCaptions[] = {"身高", "体重", "出生年份"};
// Vertical centres within the sheet, shared by labels and sliders. A label is 30 high, so the row
// at 85 has its labels from 70 to 100.
constexpr double kPanelRowCenters[] = {85, 140, 195};
constexpr double kBubbleWidth = 44;
constexpr double kBubbleHeight = 24;

std::shared_ptr<sys::Label> makeLabel(sys::Rect frame, const std::string& text, sys::Font font,
                                      sys::TextAlignment alignment) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

// The sheet as its layout holds it: title, the three rows of caption and value, the value
// bubble, the price strip and the bottom button, over a dimmed backdrop.
void PrivateSizeView::buildLayout() {
    const sys::Rect area = bounds();
    auto backdrop = std::make_shared<sys::View>(area);
    backdrop->setBackgroundColor(sys::Color::black());
    backdrop->setAlpha(0.5);
    addSubview(backdrop);

    // Rests on the bottom edge: in a panel 667 high the sheet starts at 667 - 360 = 307. The
    // subviews below use the sheet's coordinates, not the panel's.
    auto sheet = std::make_shared<sys::View>(
        sys::Rect{0, area.height() - kSheetHeight, area.width(), kSheetHeight});
    sheet->setBackgroundColor(sys::Color::whiteColor());
    addSubview(sheet);
    setAnimationView(sheet);

    title_ = makeLabel({0, 15, area.width(), 30}, kTitle, sys::Font::boldSystem(18),
                       sys::TextAlignment::Center);
    sheet->addSubview(title_);
    // The slider is centred in the width, so its right end is at (width + track) / 2, and the
    // value starts 10 beyond it.
    const double valueX = (area.width() + SizeSlider::kWidth) / 2 + 10;
    for (std::size_t i = 0; i < 3; ++i) {
        const double top = kPanelRowCenters[i] - 15;
        sheet->addSubview(makeLabel({15, top, 70, 30}, kPanelCaptions[i], sys::Font::system(14),
                                    sys::TextAlignment::Left));
        // Empty for now; sliderChanged writes the text once the slider exists.
        labels_[i] = makeLabel({valueX, top, 50, 30}, "", sys::Font::boldSystem(16),
                               sys::TextAlignment::Left);
        sheet->addSubview(labels_[i]);
    }
    headerView_ = std::make_shared<sys::View>(sys::Rect{0, 0, kBubbleWidth, kBubbleHeight});
    headerView_->setBackgroundColor(sys::Color::black());
    headerView_->layer().cornerRadius = 4;
    headerLabel_ = makeLabel({0, 0, kBubbleWidth, kBubbleHeight}, "", sys::Font::system(12),
                             sys::TextAlignment::Center);
    headerLabel_->setTextColor(sys::Color::whiteColor());
    headerView_->addSubview(headerLabel_);
    sheet->addSubview(headerView_);

    sheet->addSubview(
        makeLabel({15, 225, 120, 20}, "价位需求", sys::Font::system(14), sys::TextAlignment::Left));
    // Left empty until the price ranges arrive. Its frame is what the chips are later divided
    // over.
    priceView_ = std::make_shared<sys::View>(sys::Rect{15, 252, area.width() - 30, 30});
    sheet->addSubview(priceView_);

    auto button = std::make_shared<sys::Button>(
        sys::Rect{(area.width() - 280) / 2, kSheetHeight - 55, 280, 40});
    button->setTitle(kConfirmTitle, sys::ControlState::Normal);
    button->setTitleColor(sys::Color::whiteColor(), sys::ControlState::Normal);
    button->setBackgroundColor(sys::Color::black());
    // The panel holds the button through its sheet, so the handler keeps a weak pointer; a strong
    // one would form a cycle and the panel would not be freed.
    button->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<PrivateSizeView>(weakSelf.lock()))
                self->confirm();
        });
    sheet->addSubview(button);
    setConfirmButton(button);
    headerView_->setHidden(true);
}

void PrivateSizeView::afterInit() {
    // Must come before the base class's part, since setupView works on the sheet and the title
    // made here.
    buildLayout();
    PrivateBaseView::afterInit();
}

void PrivateSizeView::downloadData() {
    sys::Dictionary params;
    setText(params, "uid", uid());
    // The reply may come after the panel is gone; it is then dropped.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    request(kLoadPath, HttpRequestEngine::kGet, sys::Value(params),
            [weakSelf](const sys::Value& reply) {
                if (const auto self = std::static_pointer_cast<PrivateSizeView>(weakSelf.lock()))
                    self->loaded(reply);
            });
}

void PrivateSizeView::loaded(const sys::Value& reply) {
    const sys::Value& data = reply["data"];
    // A reply whose data is missing, empty or not a dictionary changes nothing: the sliders keep
    // their values and no chips are made.
    if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) return;
    const TNDataWrapper wrapper = TNDataWrapper::dataWrapperWithObject(data);
    // Only the man edits here; the goddess's read-only panel always shows what he saved.
    const bool keepHisEdits = isMaleOfCurrentUser();
    for (std::size_t i = 0; i < 3; ++i) {
        // If the man has touched just the weight slider by now, his weight stays while height and
        // year take the saved values.
        if (!(keepHisEdits && touched_[i])) {
            values_[i] = wrapper.getStringForKey(SizeSlider::kKeys[i]);
        }
    }
    // The chips first exist from here on, so at the first load there is no tap on one to preserve,
    // unlike with the sliders.
    createPriceViewWithInfo(data["price_type"], wrapper.getStringForKey("price_id"));
    refreshSliderView();
}

void PrivateSizeView::setupView() {
    const auto& sheet = animationView();
    showReadOnlyTitles(title_, kReadOnlyTitle);
    sys::Rect frame = sheet->frame();
    // Moves the sheet down by its own height, just below the panel's bottom edge (from 307 to 667
    // in a panel 667 high), where a slide in can start.
    frame.origin.y += frame.height();
    sheet->setFrame(frame);

    using Change = void (PrivateSizeView::*)(sys::Slider&);
    // In index order, so that each slider reports to the method for its own row.
    constexpr Change kChanges[] = {&PrivateSizeView::heightChanged, &PrivateSizeView::weightChanged,
                                   &PrivateSizeView::ageChanged};
    const auto weakSelf = weak_from_this();
    const auto self = weakPanel<PrivateSizeView>();
    for (std::size_t i = 0; i < 3; ++i) {
        auto slider =
            SizeSlider::make(SizeSlider::kRanges[i], {bounds().width() / 2, kPanelRowCenters[i]});
        const Change change = kChanges[i];
        slider->addTarget(weakSelf, sys::ControlEvent::ValueChanged,
                          [self, change](sys::Control& control) {
                              if (const auto panel = self())
                                  ((*panel).*change)(static_cast<sys::Slider&>(control));
                          });
        slider->addTarget(weakSelf, sys::ControlEvent::TouchDown, [self, i](sys::Control&) {
            if (const auto panel = self()) panel->touchDown(i);
        });
        slider->addTarget(weakSelf,
                          sys::ControlEvent::TouchUpInside | sys::ControlEvent::TouchUpOutside,
                          [self](sys::Control&) {
                              if (const auto panel = self()) panel->touchUP();
                          });
        sliders_[i] = slider;
        // Puts the slider's starting value into the label and the stored text, so there is
        // something to show and save even if the load fails. It does not mark the slider as
        // touched, so a load may still replace the value.
        sliderChanged(i, *slider);
        sheet->addSubview(slider);
    }
    headerView_->setHidden(true);
    // The bubble was added with the layout, before the sliders, and would otherwise be drawn
    // beneath them.
    sheet->bringSubviewToFront(headerView_.get());
}

void PrivateSizeView::refreshSliderView() {
    for (std::size_t i = 0; i < 3; ++i) {
        // For a touched slider the stored text came from the slider itself, so this sets it to the
        // value already shown.
        sliders_[i]->setValue(SizeSlider::numberValue(values_[i]), true);
    }
    // Reads the values back from the sliders, so the stored texts and labels hold what the sliders
    // took and not the raw text of the reply.
    for (std::size_t i = 0; i < 3; ++i) sliderChanged(i, *sliders_[i]);
}

void PrivateSizeView::sliderChanged(std::size_t index, sys::Slider& slider) {
    const std::string text = SizeSlider::valueText(slider.value());
    // The stored text, the label and the bubble get the same string, so what is saved is what the
    // man saw.
    values_[index] = text;
    labels_[index]->setText(text);
    headerLabel_->setText(text);
    // The bubble's step per unit is the whole-number quotient of the track by the range.
    const SizeSliderRange& range = SizeSlider::kRanges[index];
    // As an example, a track of 200 over a range of 40 to 110 would give floor(200 / 70) = 2 a
    // unit, so the value 60 puts the bubble 2 * 20 = 40 from its start.
    const double step = std::floor(SizeSlider::kWidth / (range.maximum - range.minimum));
    const double x = std::round(step * (slider.value() - range.minimum) +
                                (bounds().width() - SizeSlider::kWidth) / 2 - 3);
    sys::Rect bubble = headerView_->frame();
    // The bubble's lower edge touches the slider's top. Both are subviews of the sheet, so their
    // frames can be compared directly.
    bubble.origin = {x, slider.frame().minY() - bubble.height()};
    headerView_->setFrame(bubble);
}

void PrivateSizeView::touchDown(std::size_t index) {
    // The mark is not cleared again, so a slider once touched keeps the man's value through later
    // loads. An index out of range marks nothing but still shows the bubble.
    if (index < touched_.size()) touched_[index] = true;
    headerView_->setHidden(false);
}

void PrivateSizeView::touchUP() {
    headerView_->setHidden(true);
}

void PrivateSizeView::createPriceViewWithInfo(const sys::Value& priceTypes,
                                              const std::string& selID) {
    // Clears the chips of an earlier call, so calling this again replaces them instead of stacking
    // a second set.
    for (const auto& chip : chips_) chip->removeFromSuperview();
    chips_.clear();
    const auto entries = priceTypes.asArray();
    if (entries && !entries->empty()) {
        const double n = static_cast<double>(entries->size());
        const sys::Rect strip = priceView_->frame();
        // The gaps come off first and the rest is shared equally: three entries in a strip 345
        // wide get (345 - 30) / 3 = 105 each, starting at 0, 120 and 240.
        const double width = (strip.width() - kChipSpacing * (n - 1)) / n;
        const std::weak_ptr<sys::View> weakSelf = weak_from_this();
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const sys::Value& entry = (*entries)[i];
            // An entry equal to an earlier one takes that one's place, so A, B, A lie at 0, 1, 0.
            // The width is still divided by the full count of three.
            std::size_t place = i;
            for (std::size_t j = 0; j < i; ++j) {
                if ((*entries)[j] == entry) {
                    place = j;
                    break;
                }
            }
            const TNDataWrapper wrapper = TNDataWrapper::dataWrapperWithObject(entry);
            auto chip = std::make_shared<FormTextView>(sys::Rect{
                (width + kChipSpacing) * static_cast<double>(place), 0, width, strip.height()});
            // Ids as numbers read as their decimal text, like every other id.
            chip->setTagID(wrapper.getStringForKey("id"));
            chip->setText(wrapper.getStringForKey("name"));
            chip->setFormColor(sys::Color::rgb255(0xC1, 0xC1, 0xC1));
            chip->setTextNormalColor(sys::Color::rgb255(0xC1, 0xC1, 0xC1));
            chip->setBgSelColor(sys::Color::black());
            chip->setBlock([weakSelf](const std::string& tagID, const std::string&, bool selected) {
                const auto self = std::static_pointer_cast<PrivateSizeView>(weakSelf.lock());
                // Acts on selection alone: a chip reporting that it was deselected leaves the
                // chosen id as it is.
                if (self && selected) self->refreshPriceViewWithSelID(tagID);
            });
            priceView_->addSubview(chip);
            chips_.push_back(chip);
        }
    }
    // Runs after the chips are made, so the saved one can be marked. It also runs when there are
    // none, and the saved id is then still remembered.
    refreshPriceViewWithSelID(selID);
}

void PrivateSizeView::refreshPriceViewWithSelID(const std::string& selID) {
    // An empty id keeps the earlier choice. An id that no chip carries is stored all the same and
    // leaves the chips unselected, while chips sharing the id are selected together.
    if (selID.empty()) return;
    priceID_ = selID;
    for (const auto& chip : chips_) chip->viewIsSelected(chip->tagID() == selID);
}

void PrivateSizeView::confirm() {
    if (!isMaleOfCurrentUser()) {
        cancle();
        return;
    }
    // The price is the one value that can still be missing here, since setupView has given the
    // three others a text.
    if (priceID_.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNoPriceMessage, 0);
        return;
    }
    sys::Dictionary params;
    setText(params, "uid", uid());
    params.set("height", height());
    params.set("weight", weight());
    params.set("age", age());
    // Here "price_type" carries the chosen id, whereas in the loaded data it names the list of
    // ranges and the saved id comes under "price_id".
    params.set("price_type", priceID_);
    setText(params, "goddess_uid", goddessID());
    // The answer names what this save sent, whatever the sliders show when it is answered.
    const sys::Value sent =
        sys::Value::dictionary({{"age", age()}, {"weight", weight()}, {"height", height()}});
    // Weak again: if the panel is gone when the save is answered, finishSave is not called.
    const auto self = weakPanel<PrivateSizeView>();
    save(kSavePath, HttpRequestEngine::kGet, sys::Value(params), [self, sent](const sys::Value&) {
        if (const auto panel = self()) panel->finishSave(sent);
    });
}
