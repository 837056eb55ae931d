#pragma once

#include <cstdint>
#include <string>
#include <utility>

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
    template <class Step>
    auto bind(Step step) const {
        return [session = *this, step = std::move(step)](auto&&... args) {
            if (session.stands()) step(std::forward<decltype(args)>(args)...);
        };
    }

    friend bool operator==(const Session&, const Session&) = default;

private:
    friend class UserCenter;
    Session(std::uint64_t serial, std::string userID)
        : serial_(serial), userID_(std::move(userID)) {}

    std::uint64_t serial_ = 0;
    std::string userID_;
};
