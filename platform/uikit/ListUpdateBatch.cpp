/*
 * Collects the changes of a list update and turns them into a table saying where each row after
 * the update came from. The edit methods only record; resolve() does the checking, first the
 * sections, then the row positions, then the row count of each section neither inserted nor
 * reloaded, and throws at the first mismatch. Positions before and after the batch are kept apart,
 * since the same number can name different rows on the two sides. keptRows() then inverts the
 * table into the old-to-new map by which cells follow their rows.
 */
#include "platform/uikit/ListUpdateBatch.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sys {
namespace {

// Does not return, so code after a failed check can index the counts without testing again.
[[noreturn]] void fail(const std::string& message) {
    throw std::logic_error("Invalid update: " + message);
}

std::string plural(std::string_view noun) {
    return std::string(noun) + "s";
}

using Counts = std::vector<std::int64_t>;

// Checks a position named in terms of the list before the batch. The section goes first because
// the row test indexes before with it.
void checkBefore(const IndexPath& p, const Counts& before, std::string_view verb,
                 std::string_view noun) {
    std::ostringstream out;
    if (p.section < 0 || p.section >= static_cast<std::int64_t>(before.size())) {
        out << "attempt to " << verb << " " << noun << " " << p.row << " from section " << p.section
            << ", but there are only " << before.size() << " sections before the update";
        fail(out.str());
    }
    if (p.row < 0 || p.row >= before[p.section]) {
        out << "attempt to " << verb << " " << noun << " " << p.row << " from section " << p.section
            << " which only contains " << before[p.section] << " " << plural(noun)
            << " before the update";
        fail(out.str());
    }
}

// The same for positions after the batch: with 3 rows after it, rows 0 to 2 are accepted and row 3
// throws.
void checkAfter(const IndexPath& p, const Counts& after, std::string_view verb,
                std::string_view noun) {
    std::ostringstream out;
    if (p.section < 0 || p.section >= static_cast<std::int64_t>(after.size())) {
        out << "attempt to " << verb << " " << noun << " " << p.row << " into section " << p.section
            << ", but there are only " << after.size() << " sections after the update";
        fail(out.str());
    }
    if (p.row < 0 || p.row >= after[p.section]) {
        out << "attempt to " << verb << " " << noun << " " << p.row << " into section " << p.section
            << ", but there are only " << after[p.section] << " " << plural(noun) << " in section "
            << p.section << " after the update";
        fail(out.str());
    }
}

}  // namespace

// The set merges a section named twice, so it counts as one insertion in the totals of resolve().
void ListUpdateBatch::insertSections(const std::vector<std::int64_t>& sections) {
    insertedSections_.insert(sections.begin(), sections.end());
}

void ListUpdateBatch::deleteSections(const std::vector<std::int64_t>& sections) {
    deletedSections_.insert(sections.begin(), sections.end());
}

void ListUpdateBatch::reloadSections(const std::vector<std::int64_t>& sections) {
    reloadedSections_.insert(sections.begin(), sections.end());
}

void ListUpdateBatch::insertItems(const std::vector<IndexPath>& paths) {
    insertedItems_.insert(paths.begin(), paths.end());
}

void ListUpdateBatch::deleteItems(const std::vector<IndexPath>& paths) {
    deletedItems_.insert(paths.begin(), paths.end());
}

void ListUpdateBatch::reloadItems(const std::vector<IndexPath>& paths) {
    reloadedItems_.insert(paths.begin(), paths.end());
}

// Moves are kept in a list, repeats included; two that land on one row are caught by fix() in
// resolve().
void ListUpdateBatch::moveItem(const IndexPath& from, const IndexPath& to) {
    moves_.push_back({from, to});
}

bool ListUpdateBatch::empty() const {
    return insertedSections_.empty() && deletedSections_.empty() && reloadedSections_.empty() &&
           insertedItems_.empty() && deletedItems_.empty() && reloadedItems_.empty() &&
           moves_.empty();
}

ListUpdateBatch::Mapping ListUpdateBatch::resolve(const Counts& before, const Counts& after,
                                                  std::string_view noun) const {
    const auto oldSections = static_cast<std::int64_t>(before.size());
    const auto newSections = static_cast<std::int64_t>(after.size());

    // Sections.
    for (const auto& [set, verb] :
         {std::pair{&deletedSections_, "delete"}, std::pair{&reloadedSections_, "reload"}}) {
        for (std::int64_t s : *set) {
            if (s < 0 || s >= oldSections) {
                fail("attempt to " + std::string(verb) + " section " + std::to_string(s) +
                     ", but there are only " + std::to_string(oldSections) +
                     " sections before the update");
            }
        }
    }
    for (std::int64_t s : insertedSections_) {
        if (s < 0 || s >= newSections) {
            fail("attempt to insert section " + std::to_string(s) + " but there are only " +
                 std::to_string(newSections) + " sections after the update");
        }
    }
    const auto inserted = static_cast<std::int64_t>(insertedSections_.size());
    const auto deleted = static_cast<std::int64_t>(deletedSections_.size());
    // With 3 sections before, 1 inserted and 2 deleted, the data source must now report 2. This
    // equality also keeps nextSurvivor below from running past the last old section.
    if (newSections != oldSections + inserted - deleted) {
        std::ostringstream out;
        out << "invalid number of sections. The number of sections contained in the view after "
               "the update ("
            << newSections
            << ") must be equal to the number of sections contained in the view before the "
               "update ("
            << oldSections << "), plus or minus the number of sections inserted or deleted ("
            << inserted << " inserted, " << deleted << " deleted).";
        fail(out.str());
    }
    // Old index of each section after the batch; stays empty for an inserted one.
    std::vector<std::optional<std::int64_t>> sectionFrom(newSections);
    std::vector<bool> freshSection(newSections, false);
    {
        std::int64_t next = 0;
        // Hands out the old sections that were not deleted, in ascending order. With 3 before,
        // section 1 deleted and a new section 0 inserted, new sections 1 and 2 come from old 0 and
        // 2.
        auto nextSurvivor = [&] {
            while (deletedSections_.count(next)) ++next;
            return next++;
        };
        for (std::int64_t s = 0; s < newSections; ++s) {
            if (insertedSections_.count(s)) {
                freshSection[s] = true;
                continue;
            }
            sectionFrom[s] = nextSurvivor();
            // A reloaded section keeps its old index but is fresh, so its rows are not matched up
            // and its row count may change freely.
            freshSection[s] = reloadedSections_.count(*sectionFrom[s]) > 0;
        }
    }

    // Rows: check every position against its side of the batch.
    for (const IndexPath& p : deletedItems_) checkBefore(p, before, "delete", noun);
    for (const IndexPath& p : reloadedItems_) checkBefore(p, before, "reload", noun);
    for (const IndexPath& p : insertedItems_) checkAfter(p, after, "insert", noun);
    for (const Move& m : moves_) {
        checkBefore(m.from, before, "move", noun);
        checkAfter(m.to, after, "move", noun);
        // Both ends are in range by now, so freshSection can be indexed. The rows of a fresh
        // section are not matched to old ones, so a moved row would have no slot there.
        if (deletedSections_.count(m.from.section) || freshSection[m.to.section]) {
            fail("attempt to move " + std::string(noun) +
                 " out of a deleted section or into an inserted or reloaded section");
        }
    }

    Mapping mapping(newSections);
    for (std::int64_t s = 0; s < newSections; ++s) {
        auto& slots = mapping[s];
        slots.resize(after[s]);
        if (freshSection[s]) {
            for (Slot& slot : slots) slot.fresh = true;
            continue;
        }
        const std::int64_t old = *sectionFrom[s];
        std::vector<bool> fixed(after[s], false);
        // Claims a row after the batch for an insertion or a move. A second claim on the same row
        // throws, as a slot has one origin.
        auto fix = [&](std::int64_t row, Slot slot) {
            if (fixed[row]) {
                fail("attempt to insert or move more than one " + std::string(noun) + " to " +
                     std::string(noun) + " " + std::to_string(row) + " of section " +
                     std::to_string(s));
            }
            fixed[row] = true;
            slots[row] = slot;
        };
        std::int64_t insertedHere = 0, deletedHere = 0, movedIn = 0, movedOut = 0;
        for (const IndexPath& p : insertedItems_) {
            if (p.section != s) continue;
            fix(p.row, {std::nullopt, true});
            ++insertedHere;
        }
        std::set<std::int64_t> leaving;
        for (const IndexPath& p : deletedItems_) {
            if (p.section == old) leaving.insert(p.row);
        }
        // Taken before the moves join leaving, so the error message counts deletions alone.
        deletedHere = static_cast<std::int64_t>(leaving.size());
        for (const Move& m : moves_) {
            if (m.to.section == s) {
                fix(m.to.row, {m.from, false});
                // A move within the section is counted neither in nor out: it takes away one
                // survivor and one free slot, so the balance holds.
                if (m.from.section != old) ++movedIn;
            }
            if (m.from.section == old) {
                leaving.insert(m.from.row);
                if (m.to.section != s) ++movedOut;
            }
        }
        // Rows neither deleted nor moved away, kept in their old order.
        std::vector<std::int64_t> survivors;
        for (std::int64_t r = 0; r < before[old]; ++r) {
            if (!leaving.count(r)) survivors.push_back(r);
        }
        const auto freeSlots =
            static_cast<std::int64_t>(std::count(fixed.begin(), fixed.end(), false));
        // Survivors must fill the unclaimed rows exactly. With 5 rows before, 1 deleted and 2
        // inserted, 4 survivors need 4 free rows, so the count after must be 6; a count of 5
        // leaves 3 free and throws.
        if (static_cast<std::int64_t>(survivors.size()) != freeSlots) {
            std::ostringstream out;
            out << "invalid number of " << plural(noun) << " in section " << s << ". The number of "
                << plural(noun) << " contained in an existing section after the update ("
                << after[s] << ") must be equal to the number of " << plural(noun)
                << " contained in that section before the update (" << before[old]
                << "), plus or minus the number of " << plural(noun)
                << " inserted or deleted from that section (" << insertedHere << " inserted, "
                << deletedHere << " deleted) and plus or minus the number of " << plural(noun)
                << " moved into or out of that section (" << movedIn << " moved in, " << movedOut
                << " moved out).";
            fail(out.str());
        }
        std::size_t next = 0;
        // With 4 rows before, row 1 deleted and a row inserted at 0, rows 1, 2 and 3 come from old
        // rows 0, 2 and 3.
        for (std::int64_t r = 0; r < after[s]; ++r) {
            if (fixed[r]) continue;
            const IndexPath from{old, survivors[next++]};
            // Reloads name old positions, so the lookup uses from.
            slots[r] = {from, reloadedItems_.count(from) > 0};
        }
    }
    return mapping;
}

std::map<IndexPath, IndexPath> ListUpdateBatch::keptRows(const Mapping& mapping) {
    std::map<IndexPath, IndexPath> kept;
    for (std::size_t s = 0; s < mapping.size(); ++s) {
        for (std::size_t r = 0; r < mapping[s].size(); ++r) {
            const Slot& slot = mapping[s][r];
            // A reloaded row has an origin but is fresh, so it is left out and
            // ListCells::moveKept() recycles its old cell.
            if (slot.from && !slot.fresh) {
                kept[*slot.from] = {static_cast<std::int64_t>(s), static_cast<std::int64_t>(r)};
            }
        }
    }
    return kept;
}

}  // namespace sys
