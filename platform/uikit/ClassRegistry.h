#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/uikit/Object.h"

namespace sys {

// Classes that are created from a name at run time (a screen named by the service, a cell
// class held in a table) and the is-kind-of test along their chain of parents. Each class
// registers once, with its own name (as Object::className() spells it, no namespace) and its
// parent's name; the chain may end in a class that is not registered.
//
// Registering at namespace scope of the class's .cpp file:
//
//     SYS_REGISTER_CLASS(HomeOfMensVC, BaseViewController)
//
// LINKING RULE: such a registration is a static object, and the linker copies an object file
// out of a static library only when something else refers to a symbol defined in it. The
// client folders are object libraries gathered into one static library, and the app and the
// tests link that library: a class whose .cpp nothing else refers to (the very case of a class
// known only by its name) is silently left out, registration included. So either keep the
// registration in a .cpp whose other symbols are used (the class's constructor, say, called by
// code that is linked), link the library whole (CMake: $<LINK_LIBRARY:WHOLE_ARCHIVE,lib>), or
// register explicitly from code that certainly runs, for example a start-up function:
//
//     ClassRegistry::registerClass<HomeOfMensVC>("HomeOfMensVC", "BaseViewController");
//
// Registration is idempotent: the last one for a name wins. The table describes the program's
// classes rather than state, so it is not reset between tests.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    // A class without a factory (abstract, or not default constructible) still takes part in
    // the is-kind-of chain; create() gives none for it.
    static bool registerClass(std::string name, std::string parentName, Factory factory = {});
    template <class T>
    static bool registerClass(std::string name, std::string parentName) {
        static_assert(std::is_base_of_v<Object, T>, "registered classes derive from sys::Object");
        Factory factory;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            factory = [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
        }
        return registerClass(std::move(name), std::move(parentName), std::move(factory));
    }

    // A new object of the named class, its afterInit() run; none for an unknown name or a
    // class without a factory.
    static std::shared_ptr<Object> create(std::string_view name);
    template <class T>
    static std::shared_ptr<T> create(std::string_view name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }

    static bool isRegistered(std::string_view name);
    // The registered parent's name; none for an unregistered class, "" for a root.
    static std::optional<std::string> parentName(std::string_view name);
    // The class itself, then its parent, its parent's parent... as far as registrations go.
    static std::vector<std::string> ancestry(std::string_view name);
    // Whether `ancestorName` is the class itself or one of its registered ancestors.
    static bool isKindOf(std::string_view className, std::string_view ancestorName);
    static bool isKindOf(const Object& object, std::string_view ancestorName);
};

}  // namespace sys

#define SYS_REGISTRY_JOIN_(a, b) a##b
#define SYS_REGISTRY_JOIN(a, b) SYS_REGISTRY_JOIN_(a, b)
// Registers class Name (in the current namespace) under "Name" with parent "Parent".
#define SYS_REGISTER_CLASS(Name, Parent)                                                     \
    [[maybe_unused]] static const bool SYS_REGISTRY_JOIN(sysRegisteredClass_, __COUNTER__) = \
        ::sys::ClassRegistry::registerClass<Name>(#Name, #Parent)
