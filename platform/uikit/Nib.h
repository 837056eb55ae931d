#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Object.h"
#include "platform/uikit/View.h"

namespace sys {

// Interface files, built in code: a builder registered under the file's name makes the
// file's top-level views and sets the owner's outlets (the owner may be null).
class Nib {
public:
    using Builder = std::function<std::vector<ViewPtr>(Object* owner)>;

    // Registering a name again replaces its builder. Registrations last for the process.
    static void registerBuilder(std::string name, Builder builder);
    static bool hasBuilder(std::string_view name);
    // The built top-level views (their afterInit() run); empty for a name without a builder.
    static std::vector<ViewPtr> loadNibNamed(std::string_view name, Object* owner = nullptr);
    // Loads `name` with `view` as its owner and lays the file's first view over the whole of
    // `view`, following its size; null when the file has no view.
    static ViewPtr loadFilling(std::string_view name, View& view);
};

}  // namespace sys
