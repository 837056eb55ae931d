#pragma once

#include <memory>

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

private:
    std::weak_ptr<Owner> owner_;
    Session session_;
};
