#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// The client's sign-in: the one thing past the platform that may vouch for how long a step acts.
class Session;

namespace sys {

struct UnboundSteps;

// The proof that a step was made by someone who answers for how long it acts: the client's
// `Session` (a step bound to a session, or one that names why it outlives it) and the
// platform's own work (platform/foundation/UnboundStep.h). Nobody else can construct one, so a
// bare lambda, a std::bind result or anyone's own `bind` never becomes a `BoundStep`. The key
// is still empty and trivially copyable: a conversion that std::bit_casts one into being
// without naming it gets past the compiler and the suite's text check alike
// (docs/ARCHITECTURE.md, "What neither holds").
class StepKey {
private:
    constexpr StepKey() = default;
    friend class ::Session;
    friend struct UnboundSteps;
};

template <class Signature>
class BoundStep;

// A callable its maker vouched for, for any call it fits: it becomes the `BoundStep` of the
// parameter it is handed to, and can be called as it is.
template <class Step>
class Bound {
public:
    Bound(StepKey key, Step step) : key_(key), step_(std::move(step)) {}

    template <class... Args>
    auto operator()(Args&&... args) const
        -> decltype(std::declval<const Step&>()(std::forward<Args>(args)...)) {
        return step_(std::forward<Args>(args)...);
    }

    template <class Signature>
    operator BoundStep<Signature>() const& {
        return BoundStep<Signature>(key_, step_);
    }
    template <class Signature>
    operator BoundStep<Signature>() && {
        return BoundStep<Signature>(key_, std::move(step_));
    }

private:
    StepKey key_;
    Step step_;
};

// The platform's own maker of steps no session owns (platform/foundation/UnboundStep.h's
// sys::unbound, its one door). It is defined here, beside the key, so that no file that can
// name the key can define it again in its own words: such a file does not compile.
struct UnboundSteps {
    template <class Step>
    static Bound<Step> make(Step step) {
        return Bound<Step>(StepKey(), std::move(step));
    }
};

// What the run loop, a timer, a worker queue, a kit, a player, the picture library or the
// picture loader takes to run later: a step that was bound (or, empty, no step at all).
template <class Result, class... Args>
class BoundStep<Result(Args...)> {
public:
    BoundStep() = default;
    BoundStep(std::nullptr_t) {}
    template <class Step>
    requires std::is_invocable_r_v<Result, Step&, Args...> BoundStep(StepKey, Step step)
        : step_(std::move(step)) {}

    explicit operator bool() const { return static_cast<bool>(step_); }
    Result operator()(Args... args) const { return step_(std::forward<Args>(args)...); }

private:
    std::function<Result(Args...)> step_;
};

}  // namespace sys
