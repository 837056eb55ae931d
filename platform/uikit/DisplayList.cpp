/*
 * Splices fresh recordings of the live parts into a recorded list, so that the steps around them
 * need not be recorded again. parts[i] belongs to live_[i], and both are walked in order. When the
 * lengths allow, steps are overwritten where they lie; otherwise the list is rebuilt, as a change
 * in length shifts every later step.
 */
#include "platform/uikit/DisplayList.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace sys {

std::vector<DisplayList::Replaced> DisplayList::replaceLiveParts(std::vector<DisplayList> parts) {
    std::vector<Live> live;
    std::vector<Replaced> replaced;
    // The old changesAt_ may come from a part now replaced, so it is dropped: the search starts
    // from the whole-list time and takeChanges lowers it.
    std::optional<double> next = wholeChangesAt_;
    const auto takeChanges = [&](const DisplayList& part) {
        if (part.changesAt_ && (!next || *part.changesAt_ < *next)) next = part.changesAt_;
        if (part.wholeChangesAt_ && (!wholeChangesAt_ || *part.wholeChangesAt_ < *wholeChangesAt_))
            wholeChangesAt_ = part.wholeChangesAt_;
    };
    // Parts as long as those they replace (a ring turned) go in place: no other step moves.
    const bool inPlace =
        parts.size() >= live_.size() &&
        std::equal(live_.begin(), live_.end(), parts.begin(), [](const Live& was, const auto& now) {
            return now.ops_.size() == was.end - was.begin;
        });
    if (inPlace) {
        for (std::size_t i = 0; i < live_.size(); ++i) {
            DisplayList& part = parts[i];
            const std::size_t begin = live_[i].begin;
            for (Live& inner : part.live_) {
                // Ranges in a part count from its own first step, so they shift by where the part
                // starts.
                live.push_back({std::move(inner.view), begin + inner.begin, begin + inner.end});
            }
            std::move(part.ops_.begin(), part.ops_.end(),
                      ops_.begin() + static_cast<std::ptrdiff_t>(begin));
            replaced.push_back({begin, live_[i].end});
            takeChanges(part);
        }
        live_ = std::move(live);
        changesAt_ = next;
        return replaced;
    }
    std::vector<Op> ops;
    ops.reserve(ops_.size());
    std::size_t kept = 0;
    const auto keepUpTo = [&](std::size_t end) {
        ops.insert(ops.end(),
                   std::make_move_iterator(ops_.begin() + static_cast<std::ptrdiff_t>(kept)),
                   std::make_move_iterator(ops_.begin() + static_cast<std::ptrdiff_t>(end)));
        kept = end;
    };
    for (std::size_t i = 0; i < live_.size() && i < parts.size(); ++i) {
        keepUpTo(live_[i].begin);
        DisplayList& part = parts[i];
        const std::size_t begin = ops.size();
        for (Live& inner : part.live_) {
            live.push_back({std::move(inner.view), begin + inner.begin, begin + inner.end});
        }
        ops.insert(ops.end(), std::make_move_iterator(part.ops_.begin()),
                   std::make_move_iterator(part.ops_.end()));
        replaced.push_back({begin, ops.size()});
        takeChanges(part);
        // Skips the old part. With steps 0..10 and a live part 3..5 replaced by four steps, the
        // new part lies at 3..7 and the tail 5..10 moves to 7..12.
        kept = live_[i].end;
    }
    keepUpTo(ops_.size());
    ops_ = std::move(ops);
    live_ = std::move(live);
    changesAt_ = next;
    return replaced;
}

}  // namespace sys
