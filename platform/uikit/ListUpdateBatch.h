#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/uikit/IndexPath.h"

namespace sys {

// One batch of changes to a sectioned list (a table's beginUpdates/endUpdates, a collection's
// performBatchUpdates) and how it maps the rows before the batch to the rows after it.
// Deletions and reloads name positions before the batch, insertions positions after it; a move
// names one of each.
class ListUpdateBatch {
public:
    // Where one row after the batch comes from. `fresh` rows (inserted, reloaded, or in an
    // inserted or reloaded section) get a new cell; the others keep the cell of `from`.
    struct Slot {
        std::optional<IndexPath> from;
        bool fresh = false;
    };
    // [section after][row after].
    using Mapping = std::vector<std::vector<Slot>>;

    void insertSections(const std::vector<std::int64_t>& sections);
    void deleteSections(const std::vector<std::int64_t>& sections);
    void reloadSections(const std::vector<std::int64_t>& sections);
    void insertItems(const std::vector<IndexPath>& paths);
    void deleteItems(const std::vector<IndexPath>& paths);
    void reloadItems(const std::vector<IndexPath>& paths);
    void moveItem(const IndexPath& from, const IndexPath& to);
    bool empty() const;

    // Checks the batch against the row counts before it and the data source's counts after
    // it, as the platform does: every count after must equal the count before, plus the
    // insertions, minus the deletions, plus and minus the moves. An inconsistent batch throws
    // std::logic_error with the platform's explanation. `noun` is "row" or "item".
    Mapping resolve(const std::vector<std::int64_t>& before, const std::vector<std::int64_t>& after,
                    std::string_view noun) const;

    // The rows that keep their cell: position before -> position after.
    static std::map<IndexPath, IndexPath> keptRows(const Mapping& mapping);

private:
    struct Move {
        IndexPath from, to;
    };

    std::set<std::int64_t> insertedSections_, deletedSections_, reloadedSections_;
    std::set<IndexPath> insertedItems_, deletedItems_, reloadedItems_;
    std::vector<Move> moves_;
};

}  // namespace sys
