#pragma once

#include <memory>
#include <utility>

#include "account/Session.h"
#include "platform/uikit/Object.h"

// What every reply handler holds: the object that asked (weakly: a screen, a view, a model) and
// the session its request went out under. The one rule for late replies:
//   - sessionStands(): the lasting part (money, the session, stored data) may go on; when it is
//     false the reply does nothing to the session, the stored user or the screens;
//   - owner(): the screen's part, only while the owner is alive and the session stands.
template <class Owner>
class ReplyScope {
public:
    explicit ReplyScope(const std::shared_ptr<Owner>& owner)
        : owner_(owner), session_(Session::current()) {}
    // `owner` must already be held by a shared pointer.
    explicit ReplyScope(Owner* owner) : ReplyScope(sys::sharedFrom(owner)) {}

    bool sessionStands() const { return session_.stands(); }
    std::shared_ptr<Owner> owner() const {
        return sessionStands() ? owner_.lock() : std::shared_ptr<Owner>();
    }
    const Session& session() const { return session_; }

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
