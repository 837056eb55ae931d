#pragma once

#include <memory>

namespace sys {
class Button;
}
class TNButtonItem;

// The action-sheet item a button stands for, kept with the button.
void setActionItem(sys::Button& button, std::shared_ptr<TNButtonItem> item);
std::shared_ptr<TNButtonItem> actionItem(const sys::Button& button);
