#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/foundation/BoundStep.h"

enum class LastingStep;  // account/SessionSteps.h

// One sign-in, from the login (or the launch that restored it) to the logout or the next
// login. A request keeps the session it went out under; its reply may change the session, the
// stored user, money or the screens only while that session still stands. A reply for a session
// that has ended does nothing of that; what it means to its own user (money taken) is kept for
// that user alone (see the areas' pending stores).
class Session {
public:
    // The session now: the signed-in user's, or the signed-out one.
    static Session current();

    // No login and no logout happened since this session was taken.
    bool stands() const;
    // The user the session was taken for; "" for a signed-out session.
    const std::string& userID() const { return userID_; }
    bool signedIn() const { return !userID_.empty(); }

    // `step` bound to this session: it runs only while the session stands. A delayed send, a
    // poll or a timer's tick that a session schedules through it does nothing once the session
    // has ended, whoever forgets to check.
    // The run loop, a timer, a worker queue, a kit, a player, the picture library and the
    // picture loader take nothing else (or a lastingAnswer).
    template <class Step>
    auto bind(Step step) const {
        return sys::Bound(sys::StepKey(),
                          [session = *this, step = std::move(step)](auto&&... args) {
                              if (session.stands()) step(std::forward<decltype(args)>(args)...);
                          });
    }
    // The same, running `unheard` with the same arguments instead once the session has ended
    // (to take a spinner away or invalidate a timer; it must show nothing).
    template <class Step, class Unheard>
    auto bind(Step step, Unheard unheard) const {
        return sys::Bound(sys::StepKey(), [session = *this, step = std::move(step),
                                           unheard = std::move(unheard)](auto&&... args) {
            if (session.stands()) {
                step(std::forward<decltype(args)>(args)...);
            } else {
                unheard(std::forward<decltype(args)>(args)...);
            }
        });
    }

    friend bool operator==(const Session&, const Session&) = default;

private:
    friend class UserCenter;
    // A step that outlives its session is made only against the reason it does.
    template <class Answer>
    friend sys::Bound<Answer> lastingAnswer(LastingStep why, Answer answer);
    static sys::StepKey lastingKey(LastingStep) { return sys::StepKey(); }

    Session(std::uint64_t serial, std::string userID)
        : serial_(serial), userID_(std::move(userID)) {}

    std::uint64_t serial_ = 0;
    std::string userID_;
};
