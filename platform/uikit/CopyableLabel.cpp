/*
 * Turns a long press into an edit menu over the label, with copying as the one action it accepts,
 * and only while it has text. Both constructors switch user interaction on, and afterInit() ties
 * the recogniser to longPressBegan().
 */
#include "platform/uikit/CopyableLabel.h"

#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/Pasteboard.h"

namespace sys {

CopyableLabel::CopyableLabel() {
    setUserInteractionEnabled(true);
}

CopyableLabel::CopyableLabel(Rect frame) : Label(frame) {
    setUserInteractionEnabled(true);
}

void CopyableLabel::afterInit() {
    Label::afterInit();
    // The recogniser belongs to the label and goes with it.
    addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& r) {
        // One press goes on to report Changed and Ended as well; those must not raise the menu
        // again.
        if (r.state() == GestureRecognizerState::Began) longPressBegan();
    }));
}

void CopyableLabel::longPressBegan() {
    if (!becomeFirstResponder()) return;
    auto& menu = MenuController::sharedMenuController();
    menu.setTargetRect(bounds(), shared_from_this());
    menu.setMenuVisible(true, true);
}

bool CopyableLabel::canPerformAction(EditAction action) const {
    return action == EditAction::Copy && !text().empty();
}

void CopyableLabel::copy() {
    Pasteboard::general().setString(text());
}

}  // namespace sys
