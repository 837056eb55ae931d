#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// Base of the toolkit's objects and of the client's screens, views and models that need a
// class name at run time (analytics page names, cache file names, "is the top screen a
// HomeVC?").
//
// Objects made by the toolkit's factories (make(), ClassRegistry::create, the lists'
// registrations, interface files) run afterInit() once, right after construction: the place
// where shared_from_this() works, so a class can make itself its own delegate there. A view
// made another way runs it when it first joins a superview, a screen before its view loads.
class Object {
public:
    virtual ~Object() = default;
    // The dynamic class's own name without namespaces ("HomeOfMensVC").
    std::string className() const;

    // Makes a T held by a shared pointer and runs its afterInit().
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        object->completeInit();
        return object;
    }
    // Runs afterInit() unless it has run already.
    void completeInit();

    // Values attached to the object from outside its class under a key of the attacher's own
    // (the address of a static), kept as long as the object: what a category on a platform
    // class stores. Setting none removes the value.
    std::shared_ptr<void> associatedObject(const void* key) const;
    void setAssociatedObject(const void* key, std::shared_ptr<void> value);

protected:
    // The second half of construction, run once by completeInit(). Overrides call their
    // parent's first.
    virtual void afterInit() {}

private:
    bool initCompleted_ = false;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> associations_;
};

// `object` as a shared pointer of its own class (it must be held by one already): what a
// class hands out as its own delegate from afterInit().
template <class T>
std::shared_ptr<T> sharedFrom(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

}  // namespace sys
