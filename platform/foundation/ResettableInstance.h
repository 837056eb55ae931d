#pragma once

#include <memory>
#include <mutex>

#include "platform/foundation/TestReset.h"

namespace sys {

// The one instance of a class whose singleton can be let go: made on first use under a lock,
// dropped by reset() (and by the tests' common reset), made afresh by the next use. Meant as a
// function-local static.
template <class T>
class ResettableInstance {
public:
    ResettableInstance() {
        TestReset::add([this] { reset(); });
    }
    ResettableInstance(const ResettableInstance&) = delete;
    ResettableInstance& operator=(const ResettableInstance&) = delete;

    // The instance, made by `make` when there is none.
    template <class Make>
    std::shared_ptr<T> get(Make make) {
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = make();
        return instance_;
    }

    void reset() {
        std::lock_guard lock(mutex_);
        instance_.reset();
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

}  // namespace sys
