#pragma once

#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ViewController.h"

// While the keyboard is up, a tap anywhere on the screen's view puts it away. The keyboard
// observers hold the screen weakly and are forgotten once it is gone; each call adds a new
// pair.
void setupForDismissKeyboard(sys::ViewController& controller);
// Ends editing in the screen's view, forcing the keyboard away.
void tapAnywhereToDismissKeyboard(sys::ViewController& controller,
                                  sys::GestureRecognizer& recognizer);
