/*
 * Puts a tap recognizer on a controller's view while the keyboard is up, so that at other times
 * taps reach the view without it. Each setup makes one recognizer, shared by two keyboard
 * observers: the first adds it, the second removes it. A finished tap ends editing.
 */
#include "ui/UIViewController_DismissKeyboard.h"

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TapGestureRecognizer.h"

void setupForDismissKeyboard(sys::ViewController& controller) {
    // The controller must be owned by a shared_ptr; otherwise this pointer is empty and the
    // handlers below do nothing.
    const std::weak_ptr<sys::ViewController> weakController = controller.weak_from_this();
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(weakController, [weakController](sys::GestureRecognizer& recognizer) {
        if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
        if (auto self = weakController.lock()) tapAnywhereToDismissKeyboard(*self, recognizer);
    });

    auto& center = sys::NotificationCenter::defaultCenter();
    center.addObserver(weakController, sys::kKeyboardWillShowNotification,
                       [weakController, tap](const sys::Notification&) {
                           if (auto self = weakController.lock())
                               self->view()->addGestureRecognizer(tap);
                       });
    center.addObserver(weakController, sys::kKeyboardWillHideNotification,
                       [weakController, tap](const sys::Notification&) {
                           if (auto self = weakController.lock()) {
                               self->view()->removeGestureRecognizer(tap.get());
                           }
                       });
}

void tapAnywhereToDismissKeyboard(sys::ViewController& controller,
                                  sys::GestureRecognizer& recognizer) {
    (void)recognizer;
    controller.view()->endEditing(true);
}
