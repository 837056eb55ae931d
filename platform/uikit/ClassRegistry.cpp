#include "platform/uikit/ClassRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sys {

namespace {

struct Entry {
    std::string parent;
    ClassRegistry::Factory factory;
};

// A function-local table: registrations run during static initialisation, in whatever order
// the translation units come, so the table must exist before its first use.
struct Table {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};

Table& table() {
    static Table instance;
    return instance;
}

}  // namespace

bool ClassRegistry::registerClass(std::string name, std::string parentName, Factory factory) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.entries[std::move(name)] = Entry{std::move(parentName), std::move(factory)};
    return true;
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) {
    Factory factory;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        const auto found = t.entries.find(name);
        if (found == t.entries.end()) return nullptr;
        factory = found->second.factory;
    }
    // Outside the lock: a constructor may create other classes by name.
    auto object = factory ? factory() : nullptr;
    if (object) object->completeInit();
    return object;
}

bool ClassRegistry::isRegistered(std::string_view name) {
    return parentName(name).has_value();
}

std::optional<std::string> ClassRegistry::parentName(std::string_view name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto found = t.entries.find(name);
    if (found == t.entries.end()) return std::nullopt;
    return found->second.parent;
}

std::vector<std::string> ClassRegistry::ancestry(std::string_view name) {
    std::vector<std::string> chain;
    std::string current(name);
    while (!current.empty()) {
        // A registration naming a class as its own ancestor must not loop forever.
        if (std::find(chain.begin(), chain.end(), current) != chain.end()) break;
        chain.push_back(current);
        current = parentName(current).value_or("");
    }
    return chain;
}

bool ClassRegistry::isKindOf(std::string_view className, std::string_view ancestorName) {
    if (ancestorName.empty()) return false;
    const auto chain = ancestry(className);
    return std::find(chain.begin(), chain.end(), ancestorName) != chain.end();
}

bool ClassRegistry::isKindOf(const Object& object, std::string_view ancestorName) {
    return isKindOf(object.className(), ancestorName);
}

}  // namespace sys
