/*
 * Checks MessageExt on literal extensions and on messages built in memory, without a chat screen
 * or a server. The helpers ext(), user() and received() build the input, and tables of named cases
 * cover the row choice and the trust rule, printing the case name on failure. The remaining tests
 * cover assembling an extension, its independence from its sources, and the small readers.
 */
#include "chat/MessageExt.h"

#include <gtest/gtest.h>

#include "chat/LianxuPushManger.h"
#include "chat/SystemChatUserID.h"

namespace {

using Cell = MessageExt::Cell;

sys::Value ext(std::initializer_list<sys::Dictionary::Entry> entries) {
    return sys::Value::dictionary(entries);
}

sys::Value user(const char* uid, const char* nickname = "n") {
    return sys::Value::dictionary({{"uid", uid}, {"nickname", nickname}, {"avatar", "a.jpg"}});
}

// A received text message with that extension, sent by the account of user `fromUser`.
std::shared_ptr<sys::IMMessage> received(const std::string& fromUser, sys::Value extension) {
    // The text body matters: for a text body the row depends on the extension, so a red packet
    // whose extension is dropped shows up as Cell::Text.
    auto message = std::make_shared<sys::IMMessage>(
        "id", "me", std::vector{sys::IMMessageBody::textBody("【红包】")});
    message->setFrom(LianxuPushManger::chatIDForUserID(fromUser));
    message->setExt(std::move(extension));
    return message;
}

TEST(MessageExtTest, CellChoice) {
    struct Case {
        const char* what;
        std::int64_t bodyType;
        sys::Value ext;
        Cell cell;
    };
    // The rows pin the order of the checks as well as the codes. "4 before 6" has both a
    // liked-goods finish and an omnibus action, and "red packet" has goods that must not turn it
    // into a goods row. "picture" and "voice" carry actions that must be ignored, because their
    // body type alone decides.
    const Case cases[] = {
        {"no extension", 1, {}, Cell::Text},
        {"empty extension", 1, ext({}), Cell::Text},
        {"base only", 1, ext({{"sender", user("1")}, {"target", user("2")}}), Cell::Text},
        {"liked goods", 1, ext({{"finish", "4"}, {"goods", "1,2"}}), Cell::Goods},
        {"liked goods without goods", 1, ext({{"finish", "4"}, {"goods", ""}}), Cell::Text},
        {"picks without goods", 1, ext({{"action", "4"}}), Cell::Text},
        {"picks", 1, ext({{"action", "4"}, {"goods", "7"}}), Cell::Goods},
        {"4 before 6", 1, ext({{"action", "6"}, {"finish", "4"}, {"goods", "7"}}), Cell::Goods},
        {"omnibus", 1, ext({{"action", "6"}, {"jid", "3"}}), Cell::Omnibus},
        {"red packet", 1, ext({{"action", "7"}, {"goods", "7"}}), Cell::RedPacket},
        {"system line", 1, ext({{"action", "8"}}), Cell::SystemLine},
        {"request", 1, ext({{"action", "1"}}), Cell::Action},
        {"request with goods", 1, ext({{"action", "1"}, {"goods", "9"}}), Cell::Goods},
        {"unknown action", 1, ext({{"action", "9"}}), Cell::Action},
        {"numeric action", 1, ext({{"action", 7}}), Cell::Text},
        {"answer", 1, ext({{"finish", "1"}}), Cell::Text},
        {"style answer", 1, ext({{"finish", "5"}, {"action", ""}}), Cell::Text},
        {"picture", 2, ext({{"action", "7"}}), Cell::Image},
        {"voice", 5, ext({{"action", "6"}}), Cell::Voice},
        {"video", 3, {}, Cell::None},
        {"location", 4, {}, Cell::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageExt::cellFor(c.bodyType, c.ext), c.cell) << c.what;
    }
}

TEST(MessageExtTest, ForgedSenderIsNotTrusted) {
    // Names user 1 as sender, so it is believed from account 1 and reduced when it arrives from
    // account 3. It also carries a play mark, to show that this entry survives the reduction.
    const sys::Value redPacket = ext({{"sender", user("1", "阿明")},
                                      {"target", user("2")},
                                      {"action", "7"},
                                      {"order_id", "o-1"},
                                      {"isPlayed", true}});
    struct Case {
        const char* what;
        std::string fromUser;
        sys::Value ext;
        bool trusted;
    };
    // The system account's row has no sender entry, so it can pass only through the comparison
    // with the system chat id. In "a sender without uid" the sender is the bare string "1": even
    // though it matches the account's user id, it is no user entry and does not count.
    const Case cases[] = {
        {"the sender's own account", "1", redPacket, true},
        {"another account", "3", redPacket, false},
        {"no sender entry", "3", ext({{"action", "7"}, {"order_id", "o-1"}}), false},
        {"a sender without uid", "1", ext({{"sender", "1"}, {"action", "7"}}), false},
        {"the system account", SystemChatUserID, ext({{"action", "8"}, {"system", "{}"}}), true},
    };
    for (const Case& c : cases) {
        const auto message = received(c.fromUser, c.ext);
        const sys::Value trusted = MessageExt::trustedExt(*message);
        if (c.trusted) {
            EXPECT_TRUE(trusted.isSame(c.ext)) << c.what;
            continue;
        }
        EXPECT_EQ(MessageExt::cellForMessage(*message), Cell::Text) << c.what;
        EXPECT_TRUE(MessageExt::otherUser(trusted, "2").empty()) << c.what;
        EXPECT_EQ(MessageExt::stringForKey(trusted, "order_id"), "") << c.what;
        // Compared with the input rather than with true, since only the red packet row has a mark;
        // in the others both sides read as false.
        EXPECT_EQ(MessageExt::isPlayed(trusted), MessageExt::isPlayed(c.ext))
            << "this phone's own mark stays: " << c.what;
        EXPECT_EQ(message->ext(), c.ext) << "the stored extension is not changed";
    }
    // The same extension from its own account draws the red packet, so the Text results above come
    // from the sender check and not from the extension.
    EXPECT_EQ(MessageExt::cellForMessage(*received("1", redPacket)), Cell::RedPacket);
}

TEST(MessageExtTest, AssemblesTheBaseWithThePayload) {
    const sys::Dictionary base{{"sender", user("1")}, {"target", user("2")}};
    const sys::Dictionary picks =
        MessageExt::assemble(base, ext({{"action", "4"}, {"goods", "5"}}));
    // Key order is part of the expectation: base entries first, then the payload's in their own
    // order.
    EXPECT_EQ(picks.keys(), (std::vector<std::string>{"sender", "target", "action", "goods"}));
    EXPECT_EQ(MessageExt::assemble(base, ext({})).keys(), base.keys());
    EXPECT_EQ(MessageExt::assemble(base, sys::Value("x")).keys(), base.keys());
    EXPECT_EQ(base.size(), 2u) << "the base is copied";
}

// A message's extension is its own: the chat changing its base in place afterwards (the other
// user's avatar arriving) or the payload's lists changing leave the message as it was made.
TEST(MessageExtTest, AnAssembledExtensionSharesNothingWithItsBaseOrPayload) {
    const sys::Dictionary base{{"sender", user("1")}, {"target", user("2")}};
    const sys::Value payload = ext({{"goods", sys::Value::array({"5"})}});
    const sys::Value made(MessageExt::assemble(base, payload));
    // A deep copy is needed as the reference; a plain copy could share nested values with the
    // extension and change along with it, which would hide a difference.
    const sys::Value before = made.deepCopy();

    // The base is const, but its nested dictionary can still be changed through the pointer. That
    // is the case a shallow copy in assemble() would fail.
    base.get("target").asDictionary()->set("avatar", "new.jpg");
    payload["goods"].asArray()->push_back("6");
    EXPECT_EQ(made, before) << made.description();
}

TEST(MessageExtTest, OtherUserReceiptAndReads) {
    const sys::Value mine = ext({{"sender", user("1", "me")}, {"target", user("2", "you")}});
    EXPECT_EQ(MessageExt::otherUser(mine, "1").get("nickname"), sys::Value("you"));
    EXPECT_EQ(MessageExt::otherUser(mine, "2").get("nickname"), sys::Value("me"));
    // With no signed-in id neither entry is recognised as one's own, so the sender "me" is
    // returned.
    EXPECT_EQ(MessageExt::otherUser(mine, "").get("nickname"), sys::Value("me"));
    EXPECT_TRUE(MessageExt::otherUser(ext({}), "1").empty());

    for (const char* code : {"1", "2", "3"}) {
        EXPECT_EQ(MessageExt::receiptToolCode(ext({{"finish", code}})), code);
    }
    EXPECT_EQ(MessageExt::receiptToolCode(ext({{"finish", "4"}})), std::nullopt);
    EXPECT_EQ(MessageExt::receiptToolCode(ext({{"finish", "5"}})), std::nullopt);
    // The number 1 is not the tool code "1"; only strings match.
    EXPECT_EQ(MessageExt::receiptToolCode(ext({{"finish", 1}})), std::nullopt);

    // A number is not converted to its digits but reads as empty.
    EXPECT_EQ(MessageExt::stringForKey(ext({{"jid", 12}}), "jid"), "");
    EXPECT_EQ(MessageExt::stringForKey(ext({{"jid", "12"}}), "jid"), "12");
    EXPECT_FALSE(MessageExt::isPlayed(ext({})));
    EXPECT_TRUE(MessageExt::isPlayed(ext({{"isPlayed", true}})));
}

}  // namespace
