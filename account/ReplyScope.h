#pragma once

#include <memory>
#include <utility>

#include "account/Session.h"
#include "platform/uikit/Object.h"

// How a reply handler reaches the object that asked (a screen, a view, a model): weakly, so
// that a reply for an object that is gone does nothing to it. Whether a reply is heard at all
// is not its business: the request engine hands a reply only to the session that sent it (the
// lasting requests aside), and Session::bind does the same for a delayed step.
//   - owner(): the object while it lives, whoever is signed in;
//   - session(): the session the request went out under, for a lasting reply's handler that
//     decides for whom the money counts.
template <class Owner>
class ReplyScope {
public:
    explicit ReplyScope(const std::shared_ptr<Owner>& owner)
        : owner_(owner), session_(Session::current()) {}
    // `owner` must already be held by a shared pointer.
    explicit ReplyScope(Owner* owner) : ReplyScope(sys::sharedFrom(owner)) {}

    std::shared_ptr<Owner> owner() const { return owner_.lock(); }
    const Session& session() const { return session_; }
    // session().stands(), for the lasting replies' handlers.
    bool sessionStands() const { return session_.stands(); }

    // A handler for a reply that is the owner's business alone: it runs
    // `action(owner, args...)` only while owner() gives the owner.
    template <class Action>
    auto whileOwned(Action action) const {
        return [scope = *this, action](auto&&... args) {
            if (const auto owner = scope.owner())
                action(*owner, std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::weak_ptr<Owner> owner_;
    Session session_;
};
