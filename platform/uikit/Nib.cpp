/*
 * Maps interface names to builder functions that create views in code. Builders are registered
 * under a name in a shared, mutex-guarded table; loading looks one up, runs it with the given
 * owner and completes the initialization of the views it returns.
 */
#include "platform/uikit/Nib.h"

#include <map>
#include <mutex>

namespace sys {

namespace {

struct Builders {
    std::mutex mutex;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, Nib::Builder, std::less<>> byName;
};

Builders& builders() {
    // Created on first use, so registration also works from static initializers in other source
    // files.
    static Builders shared;
    return shared;
}

}  // namespace

void Nib::registerBuilder(std::string name, Builder builder) {
    auto& b = builders();
    std::lock_guard lock(b.mutex);
    // A second registration under the same name replaces the first.
    b.byName[std::move(name)] = std::move(builder);
}

bool Nib::hasBuilder(std::string_view name) {
    auto& b = builders();
    std::lock_guard lock(b.mutex);
    return b.byName.find(name) != b.byName.end();
}

std::vector<ViewPtr> Nib::loadNibNamed(std::string_view name, Object* owner) {
    Builder builder;
    {
        auto& b = builders();
        std::lock_guard lock(b.mutex);
        const auto found = b.byName.find(name);
        if (found == b.byName.end() || !found->second) return {};
        // A copy stays valid if the name is registered again while the builder runs.
        builder = found->second;
    }
    // Built outside the lock: a builder may load other interface files.
    std::vector<ViewPtr> views = builder(owner);
    for (const ViewPtr& view : views) {
        if (view) view->completeInit();
    }
    return views;
}

ViewPtr Nib::loadFilling(std::string_view name, View& view) {
    const std::vector<ViewPtr> views = loadNibNamed(name, &view);
    // An unknown name, an empty result and a null first view all give null and leave `view`
    // without a new subview.
    if (views.empty() || !views.front()) return nullptr;
    const ViewPtr& root = views.front();
    root->setFrame(view.bounds());
    root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view.addSubview(root);
    return root;
}

}  // namespace sys
