#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace sys {

// Holds a process-wide object that is built on first use and never destroyed. The run loop and
// the notification centre live this way: screens, timers and pending work reach them while
// other statics are torn down at exit, whatever order those were made in.
template <class T>
class NoDestructor {
public:
    template <class... Args>
    explicit NoDestructor(Args&&... args) {
        // Placement construction here (not std::construct_at) lets a class with a private
        // constructor befriend NoDestructor.
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& operator*() { return *get(); }
    T* operator->() { return get(); }

private:
    T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

    alignas(T) std::byte storage_[sizeof(T)];
};

}  // namespace sys
