#include "ui/UIButton_ActionItem.h"

#include "platform/uikit/Button.h"
#include "ui/TNButtonItem.h"

namespace {

// The key of the item among the button's associated objects.
const char kActionItemKey = 0;

}  // namespace

void setActionItem(sys::Button& button, std::shared_ptr<TNButtonItem> item) {
    button.setAssociatedObject(&kActionItemKey, std::move(item));
}

std::shared_ptr<TNButtonItem> actionItem(const sys::Button& button) {
    return std::static_pointer_cast<TNButtonItem>(button.associatedObject(&kActionItemKey));
}
