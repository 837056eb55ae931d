#pragma once

#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sys {
class ProgressHUD;
}

// Class-level shortcuts over the progress HUD. A null view means the key window.
namespace LoadingHud {

// The text with an icon of the HUD's own bundle, removed 0.7 seconds later.
void show(const std::string& text, const std::string& icon, const sys::ViewPtr& view);
void showError(const std::string& text, const sys::ViewPtr& view);
void showSuccess(const std::string& text, const sys::ViewPtr& view);
// A spinner with the text over a dimmed background; the caller hides it.
std::shared_ptr<sys::ProgressHUD> showMessag(const std::string& text, const sys::ViewPtr& view);

}  // namespace LoadingHud
