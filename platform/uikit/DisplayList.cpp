#include "platform/uikit/DisplayList.h"

#include <cstddef>
#include <iterator>

namespace sys {

std::vector<DisplayList::Replaced> DisplayList::replaceLiveParts(std::vector<DisplayList> parts) {
    std::vector<Op> ops;
    ops.reserve(ops_.size());
    std::vector<Live> live;
    std::vector<Replaced> replaced;
    std::optional<double> next = wholeChangesAt_;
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
        if (part.changesAt_ && (!next || *part.changesAt_ < *next)) next = part.changesAt_;
        if (part.wholeChangesAt_ && (!wholeChangesAt_ || *part.wholeChangesAt_ < *wholeChangesAt_))
            wholeChangesAt_ = part.wholeChangesAt_;
        kept = live_[i].end;
    }
    keepUpTo(ops_.size());
    ops_ = std::move(ops);
    live_ = std::move(live);
    changesAt_ = next;
    return replaced;
}

}  // namespace sys
