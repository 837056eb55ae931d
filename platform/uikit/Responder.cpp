#include "platform/uikit/Responder.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/MenuController.h"

namespace sys {

namespace {

struct FirstResponderState {
    Responder* current = nullptr;
    const Responder* incoming = nullptr;
    // Read when set: a destructor can no longer ask the dynamic type.
    bool currentShowsKeyboard = false;
    bool forcing = false;
};

// The state itself, never destroyed: responders held by statics are destroyed at exit, in
// any order with it.
FirstResponderState& storage() {
    static NoDestructor<FirstResponderState> s;
    return *s;
}

// The state, for the chain's users: the first use registers its test reset.
FirstResponderState& state() {
    static const bool registered = [] {
        TestReset::add([] { Responder::resetForTesting(); });
        return true;
    }();
    (void)registered;
    return storage();
}

}  // namespace

Responder::~Responder() {
    // Not state(): a responder destroyed at exit must not register with a reset list that may
    // be gone already.
    auto& s = storage();
    if (s.current == this) {
        s.current = nullptr;
        if (s.currentShowsKeyboard) Keyboard::sharedInstance().hide();
    }
}

void Responder::touchesBegan(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) next->touchesCancelled(touches);
}

bool Responder::becomeFirstResponder() {
    auto& s = state();
    if (s.current == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (Responder* previous = s.current) {
        s.incoming = this;
        const bool resigned = previous->resignFirstResponder();
        s.incoming = nullptr;
        if (!resigned) return false;
        if (s.current == previous) s.current = nullptr;
    }
    s.current = this;
    s.currentShowsKeyboard = showsKeyboard();
    didBecomeFirstResponder();
    if (s.current == this && s.currentShowsKeyboard) {
        Keyboard::sharedInstance().setKeyboardType(keyboardType());
        Keyboard::sharedInstance().show();
    }
    return true;
}

bool Responder::resignFirstResponder() {
    auto& s = state();
    if (s.current != this) return true;
    s.current = nullptr;
    // The edit menu offers the first responder's commands: it goes with it.
    MenuController::sharedMenuController().setMenuVisible(false);
    didResignFirstResponder();
    // Moving from one text input to another keeps the keyboard up.
    const bool keyboardStays = s.incoming && s.incoming->showsKeyboard();
    if (showsKeyboard() && !keyboardStays && !s.current) Keyboard::sharedInstance().hide();
    return true;
}

void Responder::perform(EditAction action) {
    switch (action) {
        case EditAction::Cut:
            return cut();
        case EditAction::Copy:
            return copy();
        case EditAction::Paste:
            return paste();
        case EditAction::SelectAll:
            return selectAll();
    }
}

bool Responder::isFirstResponder() const {
    return state().current == this;
}

Responder* Responder::currentFirstResponder() {
    return state().current;
}

const Responder* Responder::incomingFirstResponder() {
    return state().incoming;
}

bool Responder::isForcingResign() {
    return state().forcing;
}

void Responder::setForcingResign(bool forcing) {
    state().forcing = forcing;
}

void Responder::resetForTesting() {
    state() = FirstResponderState{};
}

}  // namespace sys
