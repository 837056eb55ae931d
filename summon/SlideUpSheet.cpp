/*
 * Moves a sheet in and out by changing its frame, and builds the dimming view and card it consists
 * of. The dimming's alpha and hidden flag are the state that addDimming sets up and slide later
 * changes. A builder should call addDimming before addCard, since a subview added later lies on
 * top.
 */
#include "summon/SlideUpSheet.h"

#include "account/SessionSteps.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SwipeGestureRecognizer.h"

void SlideUpSheet::slide(const std::shared_ptr<sys::View>& sheet,
                         const std::shared_ptr<sys::View>& dimming, bool show, bool animated) {
    const double duration = animated ? kSlideDuration : 0;
    // The move is relative to where the sheet is now, so showing and hiding must alternate: a
    // sheet 568 high at y 568 goes to 0, and a second show would take it to -568.
    const double distance = show ? -sheet->frame().height() : sheet->frame().height();
    if (!show && dimming) dimming->setHidden(true);
    const std::weak_ptr<sys::View> weakDimming = dimming;
    sys::Animation::animate(
        duration,
        [&] {
            sys::Rect frame = sheet->frame();
            frame.origin.y += distance;
            sheet->setFrame(frame);
        },
        inSession([show, weakDimming](bool) {
            const auto dim = weakDimming.lock();
            if (!show || !dim) return;
            // An earlier showing leaves the alpha at kDimAlpha, so it is reset before the view is
            // unhidden; otherwise the dimming would appear at full strength instead of fading in.
            dim->setAlpha(0);
            dim->setHidden(false);
            sys::Animation::animate(kDimDuration, [&] { dim->setAlpha(kDimAlpha); });
        }));
}

void SlideUpSheet::addSwipeDownToClose(sys::View& sheet, std::weak_ptr<const void> owner,
                                       std::function<void()> close) {
    auto swipe = std::make_shared<sys::SwipeGestureRecognizer>();
    swipe->setDirection(sys::SwipeDirectionDown);
    swipe->addTarget(std::move(owner), [close = std::move(close)](sys::GestureRecognizer& r) {
        if (r.state() == sys::GestureRecognizerState::Ended) close();
    });
    sheet.addGestureRecognizer(swipe);
}

bool SlideUpSheet::endedOutside(const std::vector<sys::Touch>& touches, const sys::View& content) {
    if (touches.empty()) return false;
    // The content's frame is in its superview's coordinates, so the touch has to be measured there
    // too. Only the first touch counts, and no touch counts as not outside.
    const auto parent = content.superview();
    const sys::Point point = touches.front().locationInView(parent.get());
    return !content.frame().contains(point);
}

std::shared_ptr<sys::Label> SlideUpSheet::addDimming(sys::View& sheet) {
    auto dimming = std::make_shared<sys::Label>(sheet.bounds());
    dimming->setBackgroundColor(sys::Color::black());
    dimming->setAlpha(0);
    dimming->setHidden(true);
    dimming->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    sheet.addSubview(dimming);
    return dimming;
}

std::shared_ptr<sys::View> SlideUpSheet::addCard(sys::View& sheet, double height) {
    const sys::Rect area = sheet.bounds();
    auto card =
        std::make_shared<sys::View>(sys::Rect{0, area.height() - height, area.width(), height});
    card->setBackgroundColor(sys::Color::whiteColor());
    card->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    sheet.addSubview(card);
    return card;
}
