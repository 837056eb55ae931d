/*
 * Keeps the state of the one shared edit menu: whether it shows, which commands it offers and the
 * rectangle it was given. Showing it asks the current first responder which actions it can
 * perform, and pressing a command sends the action to whichever responder is first at that moment.
 */
#include "platform/uikit/MenuController.h"

#include <algorithm>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/View.h"

namespace sys {

MenuController& MenuController::sharedMenuController() {
    // Never destroyed: a responder resigning while statics are torn down at exit still reaches it.
    static NoDestructor<MenuController> menu;
    return *menu;
}

MenuController::MenuController() {
    TestReset::add([] { sharedMenuController().resetForTesting(); });
}

void MenuController::setTargetRect(Rect rect, const std::shared_ptr<View>& view) {
    targetRect_ = rect;
    targetView_ = view;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
    (void)animated;
    commands_.clear();
    if (visible) {
        if (const Responder* target = Responder::currentFirstResponder()) {
            // This order is also the order of the offered commands.
            for (EditAction action :
                 {EditAction::Cut, EditAction::Copy, EditAction::Paste, EditAction::SelectAll}) {
                if (target->canPerformAction(action)) commands_.push_back(action);
            }
        }
    }
    // With no first responder, or one that can do none of these, the menu stays hidden even when
    // asked to show.
    visible_ = !commands_.empty();
}

std::string MenuController::titleFor(EditAction action) {
    switch (action) {
        case EditAction::Cut:
            return "剪切";
        case EditAction::Copy:
            return "拷贝";
        case EditAction::Paste:
            return "粘贴";
        case EditAction::SelectAll:
            return "全选";
    }
    return {};
}

bool MenuController::pressCommand(EditAction action) {
    if (!visible_ || std::find(commands_.begin(), commands_.end(), action) == commands_.end())
        return false;
    // Hidden before the action runs, so a target that shows the menu again while performing it is
    // not overridden afterwards.
    setMenuVisible(false);
    // The press counts as handled even if no first responder is left to perform it.
    if (Responder* target = Responder::currentFirstResponder()) target->perform(action);
    return true;
}

void MenuController::resetForTesting() {
    visible_ = false;
    commands_.clear();
    targetRect_ = {};
    targetView_.reset();
}

}  // namespace sys
