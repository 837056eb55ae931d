#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/demoservice/Store.h"

namespace demoservice {

// The rows behind the lists whose sizes other screens show as counters. A counter and the list
// it opens read the same clause, so they cannot disagree. Each takes the owner's uid as its one
// parameter; the goods clauses name the goods "g".
namespace counted {

// A user's own collection of goods (the goddess's "我的收藏" pool), newest last.
inline constexpr const char* kCollection =
    " FROM goods_collections c JOIN goods g ON g.gid = CAST(c.gid AS INTEGER)"
    " WHERE c.uid = ? AND c.fid = '' AND c.jid = ''";
// The goods of a goddess's shop: those she published as scenes ("s" the scene).
inline constexpr const char* kShop = " FROM scenes s JOIN goods g ON g.gid = s.gid WHERE s.uid = ?";
// A man's purchases.
inline constexpr const char* kPurchases =
    " FROM goods_purchases p JOIN goods g ON g.gid = p.gid WHERE p.uid = ?";
// A goddess's fans ("u" the man, "r" the relation).
inline constexpr const char* kFans =
    " FROM relations r JOIN users u ON u.uid = r.man_uid WHERE r.goddess_uid = ?";
// A man's goddesses ("u" the goddess).
inline constexpr const char* kGoddesses =
    " FROM relations r JOIN users u ON u.uid = r.goddess_uid WHERE r.man_uid = ?";

// What one man liked and bought on one goddess's word, the counts of a relation's row on either
// side: his liked goods credited to her (his fitting room's, as kCollection) and his purchases
// credited to her. Each takes the man's uid, then hers.
inline constexpr const char* kLikesCreditedTo =
    " FROM goods_collections c JOIN goods g ON g.gid = CAST(c.gid AS INTEGER)"
    " WHERE c.uid = ? AND c.fid = '' AND c.jid = '' AND c.goddess_uid = CAST(? AS TEXT)";
inline constexpr const char* kPurchasesCreditedTo =
    " FROM goods_purchases p JOIN goods g ON g.gid = p.gid WHERE p.uid = ? AND p.goddess_uid = ?";

// How many rows a clause holds for its parameters, as decimal text.
inline std::string countRows(Store& store, const char* rows,
                             const std::vector<sys::Value>& params) {
    const auto row = store.queryOne(std::string("SELECT COUNT(*) AS n") + rows, params);
    return row ? row->get("n").numberText() : std::string("0");
}

// How many rows a clause holds for the owner, as decimal text.
inline std::string countOf(Store& store, const char* rows, const sys::Value& owner) {
    return countRows(store, rows, {owner});
}

// How many rows a clause of a pair holds for the man and the goddess, as decimal text.
inline std::string countOfPair(Store& store, const char* rows, std::int64_t man,
                               std::int64_t goddess) {
    return countRows(store, rows, {man, goddess});
}

}  // namespace counted

}  // namespace demoservice
