#include "tools/demoservice/ReplyPieces.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace demoservice {
namespace {

constexpr std::size_t kPiece = 4096;
constexpr double kKeepIdleFor = 2.0;

class ReplyPiecesTest : public ::testing::Test {
protected:
    using Key = ReplyPieces::SharedKey;

    // `text` read into a piece taken for `waiter` and shared under `key`.
    ReplyPieces::Shared share(const Key& key, std::string_view text,
                              ReplyPieces::Waiter waiter = 1) {
        std::optional<ReplyPieces::Piece> piece = pieces_.take(waiter);
        EXPECT_TRUE(piece) << "no room for " << key.index;
        std::copy(text.begin(), text.end(), piece->bytes().begin());
        return pieces_.share(key, std::move(*piece), text.size());
    }
    static std::string_view text(const ReplyPieces::Shared& shared) {
        return {shared.bytes().data(), shared.bytes().size()};
    }

    double now_ = 0;
    std::vector<ReplyPieces::Waiter> woken_;
    ReplyPieces pieces_{
        {.total = 4 * kPiece, .pieceBytes = kPiece, .kept = 1, .keepIdleFor = kKeepIdleFor},
        [this](ReplyPieces::Waiter waiter) { woken_.push_back(waiter); },
        [this] { return now_; }};
};

// However many replies send a piece, it is one buffer of the budget; let go by all of them it
// stays for the next reply of the same bytes. Another body, or the same key with another size,
// is another piece.
TEST_F(ReplyPiecesTest, ManyHoldersOfAPieceHoldOneBuffer) {
    const Key key{.body = 7, .size = 10'000, .index = 1};
    std::vector<ReplyPieces::Shared> holders;
    holders.push_back(share(key, "piece one"));
    for (int i = 0; i < 100; ++i) {
        auto found = pieces_.findShared(key);
        ASSERT_TRUE(found);
        EXPECT_EQ(text(*found), "piece one");
        holders.push_back(std::move(*found));
    }
    EXPECT_EQ(pieces_.heldBytes(), kPiece);
    EXPECT_FALSE(pieces_.findShared({.body = 8, .size = 10'000, .index = 1}));
    EXPECT_FALSE(pieces_.findShared({.body = 7, .size = 9'000, .index = 1}));

    holders.clear();
    EXPECT_EQ(pieces_.heldBytes(), kPiece) << "kept for the next reply";
    const auto again = pieces_.findShared(key);
    ASSERT_TRUE(again);
    EXPECT_EQ(text(*again), "piece one");
    // Two replies that read the same piece at once keep the first; the second buffer goes back.
    const auto twice = share(key, "piece one");
    EXPECT_EQ(twice.bytes().data(), again->bytes().data());
    EXPECT_EQ(pieces_.heldBytes(), kPiece);
}

// Pieces no reply holds lie in the budget only while nothing else wants it: a reply taking a
// buffer at the full budget gets the one let go longest ago, and a reply waiting for one is
// handed the next piece let go. The budget is never passed.
TEST_F(ReplyPiecesTest, UnheldSharedPiecesMakeRoomWithinTheBudget) {
    std::vector<ReplyPieces::Shared> held;
    for (std::size_t index = 0; index < 4; ++index) {
        held.push_back(share({.body = 1, .size = 4 * kPiece, .index = index}, "x"));
    }
    EXPECT_FALSE(pieces_.take(2)) << "the budget is full";
    EXPECT_TRUE(woken_.empty());

    // Let go while a reply waits: handed to it at once.
    held.erase(held.begin());
    EXPECT_EQ(woken_, std::vector<ReplyPieces::Waiter>{2});
    const auto granted = pieces_.take(2);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(pieces_.findShared({.body = 1, .size = 4 * kPiece, .index = 0}));

    // Let go while nobody waits: kept, then taken for a reply that finds the budget full.
    held.erase(held.begin());
    EXPECT_TRUE(pieces_.findShared({.body = 1, .size = 4 * kPiece, .index = 1}));
    const auto taken = pieces_.take(3);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(pieces_.findShared({.body = 1, .size = 4 * kPiece, .index = 1}));
    EXPECT_EQ(pieces_.mostHeldBytes(), 4 * kPiece);
    EXPECT_EQ(pieces_.waiting(), 0u);
}

// After a burst the pieces no reply holds go back once they have lain unheld for their time;
// one held again meanwhile is counted from when it was let go again.
TEST_F(ReplyPiecesTest, UnheldSharedPiecesGoBackAfterTheirTime) {
    const Key first{.body = 1, .size = 2 * kPiece, .index = 0};
    const Key second{.body = 1, .size = 2 * kPiece, .index = 1};
    share(first, "a");
    share(second, "b");
    EXPECT_EQ(pieces_.dropIdleShared(), 2u);

    now_ = 1;
    pieces_.findShared(first);  // held and let go again now
    now_ = kKeepIdleFor + 0.5;
    EXPECT_EQ(pieces_.dropIdleShared(), 1u);
    EXPECT_FALSE(pieces_.findShared(second));
    EXPECT_EQ(pieces_.heldBytes(), kPiece);

    now_ = 1 + kKeepIdleFor;
    EXPECT_EQ(pieces_.dropIdleShared(), 0u);
    EXPECT_EQ(pieces_.heldBytes(), 0u);
}

}  // namespace
}  // namespace demoservice
