/*
 * Lays a half-transparent black sheet that resizes with its parent and takes itself away at a
 * finished tap.
 */
#include "ui/QYIntroView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/TapGestureRecognizer.h"

QYIntroView::QYIntroView(sys::Rect frame) : View(frame) {
    setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.5));
}

void QYIntroView::afterInit() {
    View::afterInit();
    // Left until after construction, because weak_from_this() is empty in the constructor.
    addTapGesture();
}

void QYIntroView::addTapGesture() {
    const std::weak_ptr<sys::View> weak = weak_from_this();
    addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weak](sys::GestureRecognizer& r) {
            // The handler holds the view weakly, so the gesture does not keep it alive.
            if (const auto self = std::static_pointer_cast<QYIntroView>(weak.lock())) self->tap(r);
        }));
}

void QYIntroView::tap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() == sys::GestureRecognizerState::Ended) removeFromSuperview();
}
