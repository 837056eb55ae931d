#include "platform/uikit/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace sys {

std::string Object::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keep the last component: "sys::Label" -> "Label", "(anonymous namespace)::X" -> "X".
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Object::completeInit() {
    if (initCompleted_) return;
    initCompleted_ = true;
    afterInit();
}

}  // namespace sys
