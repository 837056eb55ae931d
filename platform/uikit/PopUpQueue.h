#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/uikit/View.h"

namespace sys {

// Alerts, and the pop-ups that cover the window as an alert does (first-start tips, a
// promotion, a content alert), show one at a time, as on the phone: each waits until every
// pop-up queued before it has gone, then shows.
class PopUpQueue {
public:
    // Puts the pop-up on screen; false when it cannot show (no window), and the next goes on.
    using Show = std::function<bool()>;

    static PopUpQueue& shared();

    // Queues `popUp` (held until its turn); `show` runs once every pop-up queued before it has
    // gone: at once when none waits or shows. A pop-up already queued stays where it is.
    void enqueue(const ViewPtr& popUp, Show show);
    // `popUp` has gone, or will not show after all: the next one shows on the next turn of the
    // run loop. Nothing for a pop-up that is not queued.
    void finished(const View& popUp);
    bool contains(const View& popUp) const;
    // Queued and not shown yet.
    bool isWaiting(const View& popUp) const;

    // Forgets every pop-up: the waiting ones never show (what a window does when it starts over).
    void dropAll();
    void resetForTesting();

private:
    struct Entry {
        const View* identity = nullptr;
        // Held while it waits; once shown its window holds it.
        ViewPtr waiting;
        std::weak_ptr<View> shown;
        Show show;
    };

    PopUpQueue() = default;
    std::deque<Entry>::iterator find(const View& popUp);
    void showNext();

    std::deque<Entry> entries_;
    bool showing_ = false;
};

}  // namespace sys
