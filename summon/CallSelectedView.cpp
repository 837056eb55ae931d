/*
 * Builds the slide-up panel in code and turns a press on one of its two buttons into a call to the
 * delegate. A press runs the button's action into buttonSelected, which opens an alert for the two
 * known tags, and report hands the tag on once that is confirmed. Weak pointers link these steps,
 * so a press or an answer that outlives its target does nothing. The three view hooks keep the
 * dimming hidden while the panel moves.
 */
#include "summon/CallSelectedView.h"

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "summon/SlideUpSheet.h"

namespace {

// The lowest child, the hint, ends at 120 + 16 = 136, which leaves 34 points of card below it.
constexpr double kConfirmCardHeight = 170;

std::shared_ptr<sys::Button> makeKindButton(sys::Rect frame, const char* title, std::int64_t tag,
                                            sys::Color colour) {
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(sys::Color::whiteColor());
    button->titleLabel()->setFont(sys::Font::system(17));
    button->setBackgroundColor(colour);
    // Half the height rounds the ends fully: a 44 high button gets a radius of 22.
    button->layer().cornerRadius = frame.height() / 2;
    button->setTag(tag);
    return button;
}

}  // namespace

// The look: a dimmed screen over a white card with a title and the two kinds of summon.
std::vector<sys::ViewPtr> CallSelectedView::build(sys::Object*) {
    const sys::Rect screen = sys::Screen::main().bounds();
    auto panel = std::make_shared<CallSelectedView>(screen);
    const auto dimming = SlideUpSheet::addDimming(*panel);
    dimming->setAlpha(SlideUpSheet::kDimAlpha);
    panel->alphaView_ = dimming;
    const auto card = SlideUpSheet::addCard(*panel, kConfirmCardHeight);
    panel->displayView_ = card;

    auto title = std::make_shared<sys::Label>(sys::Rect{15, 15, screen.width() - 30, 20});
    title->setText("这次想让女神帮你做什么？");
    title->setFont(sys::Font::boldSystem(16));
    title->setTextAlignment(sys::TextAlignment::Center);
    card->addSubview(title);

    // The 45 is three gaps of 15: left, middle and right. On a screen 375 wide each button is 165,
    // spanning 15 to 180 and 195 to 360.
    const double width = (screen.width() - 45) / 2;
    // The panel's view tree holds the buttons, so a strong pointer in their actions would form a
    // cycle and keep the panel alive.
    const std::weak_ptr<CallSelectedView> weakPanel = panel;
    for (auto button : {makeKindButton({15, 60, width, 44}, "挑一身", kOutfitTag,
                                       sys::Color::rgb255(255, 100, 165)),
                        makeKindButton({30 + width, 60, width, 44}, "求搭配", kMatchTag,
                                       sys::Color::rgb255(48, 187, 232))}) {
        button->addAction(sys::ControlEvent::TouchUpInside, [weakPanel](sys::Control& sender) {
            if (const auto p = weakPanel.lock()) p->buttonSelected(sender);
        });
        card->addSubview(button);
    }
    auto hint = std::make_shared<sys::Label>(sys::Rect{15, 120, screen.width() - 30, 16});
    hint->setText("每种召唤每天一次");
    hint->setFont(sys::Font::system(12));
    hint->setTextColor(sys::Color::white(0.55));
    hint->setTextAlignment(sys::TextAlignment::Center);
    card->addSubview(hint);
    return {panel};
}

std::shared_ptr<CallSelectedView> CallSelectedView::create(sys::Rect frame) {
    auto panel = SlideUpSheet::load<CallSelectedView>(kNibName, build, frame);
    if (panel) panel->setDireciton(kUp);
    return panel;
}

void CallSelectedView::buttonSelected(sys::Control& sender) {
    const std::int64_t tag = sender.tag();
    if (tag != kOutfitTag && tag != kMatchTag) {
        report(tag);
        return;
    }
    const std::weak_ptr<CallSelectedView> weakSelf = sys::sharedFrom(this);
    // Cancel has an empty handler, so the delegate hears nothing of a refusal.
    auto alert = std::make_shared<sys::AlertView>(
        "", tag == kOutfitTag ? kOutfitWarning : kMatchWarning, sys::AlertButton{"取消", {}},
        std::vector<sys::AlertButton>{{"确认召唤", [weakSelf, tag] {
                                           if (const auto self = weakSelf.lock()) self->report(tag);
                                       }}});
    alert->show();
}

void CallSelectedView::report(std::int64_t tag) {
    // The delegate is looked up at answer time, so one replaced while the alert is open does not
    // get the tag; its successor does.
    if (const auto delegate = delegate_.lock()) delegate->callSelectedViewSelected(tag);
}

void CallSelectedView::viewWillApper(bool animated) {
    QYAnimationView::viewWillApper(animated);
    if (const auto dim = alphaView()) dim->setHidden(true);
}

void CallSelectedView::viewDidApper(bool animated) {
    QYAnimationView::viewDidApper(animated);
    // The dimming returns only after the slide has ended.
    if (const auto dim = alphaView()) dim->setHidden(false);
}

void CallSelectedView::viewWillDisapper(bool animated) {
    QYAnimationView::viewWillDisapper(animated);
    if (const auto dim = alphaView()) dim->setHidden(true);
}
