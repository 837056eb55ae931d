/*
 * Reads an object's class name at run time, runs its second construction step once, and keeps
 * values attached to it by key.
 */
#include "platform/uikit/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace sys {

std::string Object::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free; if it fails, the mangled name is
    // used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keep the last component: "sys::Label" -> "Label", "(anonymous namespace)::X" -> "X".
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Object::completeInit() {
    if (initCompleted_) return;
    // Set before afterInit(), so a completeInit() reached from inside it returns at once.
    initCompleted_ = true;
    afterInit();
}

std::shared_ptr<void> Object::associatedObject(const void* key) const {
    for (const auto& [k, value] : associations_) {
        if (k == key) return value;
    }
    return nullptr;
}

void Object::setAssociatedObject(const void* key, std::shared_ptr<void> value) {
    // Dropping the old entry first keeps each key at most once; a null value then adds nothing.
    std::erase_if(associations_, [key](const auto& entry) { return entry.first == key; });
    if (value) associations_.emplace_back(key, std::move(value));
}

}  // namespace sys
