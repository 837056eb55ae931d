/*
 * Keeps a first-in, first-out line of pop-ups and puts the front one on screen. enqueue adds an
 * entry and tries the front; finished erases one and, if it had been shown, posts another try.
 * showNext does the work, moving an entry from waiting to shown by emptying its owning pointer,
 * and showing_ keeps it from running inside itself.
 */
#include "platform/uikit/PopUpQueue.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

PopUpQueue& PopUpQueue::shared() {
    static PopUpQueue queue;
    static const bool registered =
        (TestReset::add([] { PopUpQueue::shared().resetForTesting(); }), true);
    (void)registered;
    return queue;
}

std::deque<PopUpQueue::Entry>::iterator PopUpQueue::find(const View& popUp) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& entry) { return entry.identity == &popUp; });
}

bool PopUpQueue::contains(const View& popUp) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.identity == &popUp; });
}

bool PopUpQueue::isWaiting(const View& popUp) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.identity == &popUp && entry.waiting;
    });
}

void PopUpQueue::enqueue(const ViewPtr& popUp, Show show) {
    if (!popUp || contains(*popUp)) return;
    entries_.push_back({popUp.get(), popUp, {}, std::move(show)});
    showNext();
}

void PopUpQueue::finished(const View& popUp) {
    const auto it = find(popUp);
    if (it == entries_.end()) return;
    // Read before erase, which invalidates the iterator. A pop-up that leaves while still waiting
    // frees no place, so no new try is posted.
    const bool wasShown = !it->waiting;
    entries_.erase(it);
    // On the next turn: the pop-up is still leaving its window while this runs.
    if (wasShown) RunLoop::main().post(unbound([] { PopUpQueue::shared().showNext(); }));
}

void PopUpQueue::showNext() {
    // show may queue another pop-up, and enqueue calls back here; the nested call must leave the
    // front alone.
    if (showing_) return;
    while (!entries_.empty()) {
        Entry& front = entries_.front();
        if (!front.waiting) {
            // One shows; one that left without a word no longer holds the others back.
            const ViewPtr shown = front.shown.lock();
            if (shown && shown->window()) return;
            entries_.pop_front();
            continue;
        }
        // Pop-up and callback move into locals, so both outlive the entry if show calls finished
        // or dropAll. That can leave front dangling, hence the fresh find below.
        const ViewPtr popUp = std::move(front.waiting);
        front.shown = popUp;
        const Show show = std::move(front.show);
        showing_ = true;
        const bool onScreen = show && show();
        showing_ = false;
        if (onScreen) return;
        if (const auto it = find(*popUp); it != entries_.end()) entries_.erase(it);
    }
}

void PopUpQueue::dropAll() {
    entries_.clear();
}

void PopUpQueue::resetForTesting() {
    dropAll();
    showing_ = false;
}

}  // namespace sys
