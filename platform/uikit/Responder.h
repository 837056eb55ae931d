#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/Object.h"
#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/Touch.h"

namespace sys {

// The standard commands of the edit menu (MenuController).
enum class EditAction { Cut, Copy, Paste, SelectAll };

// Something that takes part in the responder chain: view -> superview -> controller ->
// application. One responder in the process is first responder at a time.
class Responder : public Object {
public:
    ~Responder() override;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }
    // Unhandled touches travel up the chain.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);

    virtual bool canBecomeFirstResponder() const { return false; }
    // Asks the current first responder to resign first; false when it refuses or this
    // responder cannot become first responder.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Text inputs bring up the keyboard while they are first responder, with the keys of
    // their keyboard type.
    virtual bool showsKeyboard() const { return false; }
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }

    // Edit commands. The edit menu offers those its first responder can perform now; a
    // responder performs none by default. Text inputs and copyable labels override them, and
    // their subclasses may override them again (a paste of their own, every command offered).
    virtual bool canPerformAction(EditAction action) const {
        (void)action;
        return false;
    }
    virtual void cut() {}
    virtual void copy() {}
    virtual void paste() {}
    virtual void selectAll() {}
    // Runs the command `action` names.
    void perform(EditAction action);

    // The first responder of the process, if any.
    static Responder* currentFirstResponder();
    static void resetForTesting();

protected:
    // Run inside become/resign, after the change and before the keyboard moves.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // While View::endEditing(true) runs: inputs resign without asking their delegates.
    static bool isForcingResign();
    static void setForcingResign(bool forcing);
    // While the first responder is asked to resign because another becomes first responder:
    // that other one (otherwise null).
    static const Responder* incomingFirstResponder();
};

}  // namespace sys
