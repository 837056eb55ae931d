/*
 * Checks the codec mostly by round trip: a packet is encoded, given the addresses a server would
 * stamp on it, decoded, and compared with what went in. Stanzas that encode would not write are
 * built by hand or parsed from XML, to show what decode refuses, repairs or reports. The tests
 * share a sample packet, a plain-client message and a fixed clock, so the decoded times are
 * predictable. Smaller tests cover the parts decode rests on: character filtering, account names,
 * message ids and date-times.
 */
#include "platform/kits/im/XmppPacketCodec.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/kits/im/XmppStream.h"

namespace {

using sys::XmppElement;
using sys::XmppPacketCodec;

// Milliseconds since 1970 of 2023-11-14T22:13:20Z. It is passed to decode as the time of arrival,
// which becomes the packet's timestamp when no server stamp applies.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Holds two bodies on purpose: encode then has to write the <bodies> element, since a <body> alone
// can stand for a single text. The extension mixes a nested dictionary, an integer, a fraction, an
// array and a null, so a round trip covers these kinds of value. The sender and time are left
// unset because decode takes neither from the packet; they come from the stanza's addresses and
// the clock.
sys::IMPacket samplePacket() {
    sys::IMMessageBody picture;
    picture.type = sys::IMBodyType::Image;
    picture.displayName = "p.jpg";
    picture.remotePath = "http://127.0.0.1:9/im/files/7";
    picture.thumbnailRemotePath = "http://127.0.0.1:9/im/files/8";
    picture.size = {640, 480};
    sys::IMPacket packet;
    packet.id = "m-1";
    packet.to = "bob";
    packet.conversationType = 0;
    packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody("你好 <b>&\"'").wireRecord(),
                                          picture.wireRecord()});
    packet.ext = sys::Value::dictionary(
        {{"sender", sys::Value::dictionary({{"uid", "12"}, {"nickname", "阿明"}})},
         {"action", 4},
         {"price", 12.5},
         {"goods", sys::Value::array({"1", "2"})},
         {"none", sys::Value::null()}});
    return packet;
}

// The stanza as the server hands it on: sender and receiver stamped with full addresses.
XmppElement asDelivered(XmppElement stanza, std::string from = "alice@localhost/phone") {
    // setAttribute replaces a value that is already there, so a stanza can be stamped twice: the
    // case table below passes a plainMessage through here again with another sender.
    stanza.setAttribute("from", std::move(from));
    stanza.setAttribute("to", "bob@localhost/drapolix");
    return stanza;
}

// What a client without the <bodies> extension sends. The attributes end up in the order type, id,
// from, to, and the test of message ids removes the second by its position: keep the order, or
// change both.
XmppElement plainMessage(std::string body, std::string type = "chat") {
    XmppElement message("message");
    message.setAttribute("type", std::move(type)).setAttribute("id", "p-1");
    message.addChild(XmppElement("body")).text = std::move(body);
    return asDelivered(std::move(message));
}

TEST(XmppPacketCodecTest, BodiesAndExtensionArriveExactlyAsSent) {
    const sys::IMPacket sent = samplePacket();
    std::size_t size = 0;
    const XmppElement stanza = XmppPacketCodec::encode(sent, "localhost", &size);
    EXPECT_EQ(stanza.attribute("to"), "bob@localhost");
    EXPECT_EQ(stanza.attribute("type"), "chat");
    ASSERT_NE(stanza.child("body"), nullptr);
    // Markup characters appear unescaped because an XmppElement holds plain character data. The
    // picture contributes its url on a line of its own, not its name or thumbnail.
    EXPECT_EQ(stanza.child("body")->text, "你好 <b>&\"'\nhttp://127.0.0.1:9/im/files/7")
        << "a plain XMPP client shows the text and the picture's address";
    EXPECT_GT(size, 0u);

    const auto decoded = XmppPacketCodec::decode(asDelivered(stanza), "localhost", kNow);
    ASSERT_TRUE(decoded.packet) << decoded.problem;
    EXPECT_EQ(decoded.problem, "");
    EXPECT_FALSE(decoded.delayed);
    const sys::IMPacket& got = *decoded.packet;
    EXPECT_EQ(got.id, "m-1");
    EXPECT_EQ(got.from, "alice") << "the sender is who the server says it is";
    EXPECT_EQ(got.to, "bob");
    EXPECT_EQ(got.timestamp, kNow);
    // Comparing the JSON text covers all nested fields of the values at once, number formats and
    // nulls included.
    EXPECT_EQ(sys::Json::encode(got.bodies), sys::Json::encode(sent.bodies));
    EXPECT_EQ(sys::Json::encode(got.ext), sys::Json::encode(sent.ext));
}

// 9,000 different Chinese characters, 3 bytes each in UTF-8.
std::string longChineseText() {
    std::string text;
    // The range stays within U+4E00 to U+7127, where three bytes are always needed and no
    // surrogates occur. The first character, for example, becomes E4 B8 80.
    for (char32_t c = 0x4E00; c < 0x4E00 + 9000; ++c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

TEST(XmppPacketCodecTest, AOneTextMessageCarriesItsTextOnce) {
    sys::IMPacket sent = samplePacket();
    const std::string text = longChineseText();
    // Replacing the two sample bodies with one text lets encode leave <bodies> out. The text is
    // 27,000 bytes, so carrying it a second time would take at least 54,000 and break the limit of
    // 49,152 checked below; the size check therefore also proves that it travels once.
    sent.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
    std::size_t size = 0;
    const XmppElement stanza = XmppPacketCodec::encode(sent, "localhost", &size);
    EXPECT_EQ(stanza.child("bodies", XmppPacketCodec::kNamespace), nullptr);
    ASSERT_NE(stanza.child("body"), nullptr);
    EXPECT_EQ(stanza.child("body")->text, text);
    EXPECT_EQ(XmppPacketCodec::textBytes(text), text.size());
    EXPECT_LE(size, XmppPacketCodec::kMaxMessageBytes);
    const auto decoded = XmppPacketCodec::decode(asDelivered(stanza), "localhost", kNow);
    ASSERT_TRUE(decoded.packet) << decoded.problem;
    EXPECT_EQ(decoded.problem, "");
    EXPECT_EQ(sys::Json::encode(decoded.packet->bodies), sys::Json::encode(sent.bodies));
    EXPECT_EQ(sys::Json::encode(decoded.packet->ext), sys::Json::encode(sent.ext));
    // No <bodies> element arrived to state these two, so they must come out at their defaults.
    // That is why encode takes the short form just for an unencrypted one-to-one chat.
    EXPECT_EQ(decoded.packet->conversationType, 0);
    EXPECT_FALSE(decoded.packet->encrypted);

    // What <body> cannot say as it is goes in the JSON of the bodies too.
    struct Case {
        const char* what;
        std::string text;
        std::int64_t chatType;
        bool encrypted;
    };
    // Each row breaks a single condition of the short form and leaves the others met. The first
    // three have a text that <body> would change or could not show; the last two have a plain "hi"
    // but attributes that only <bodies> can state.
    const Case cases[] = {
        {"a control character", "bell\x07", 0, false},
        {"a carriage return", "a\r\nb", 0, false},
        {"an empty text", "", 0, false},
        {"a group chat", "hi", 1, false},
        {"encrypted", "hi", 0, true},
    };
    for (const Case& c : cases) {
        sys::IMPacket packet = samplePacket();
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(c.text).wireRecord()});
        packet.conversationType = c.chatType;
        packet.encrypted = c.encrypted;
        const XmppElement withBodies = XmppPacketCodec::encode(packet, "localhost");
        EXPECT_NE(withBodies.child("bodies", XmppPacketCodec::kNamespace), nullptr) << c.what;
        const auto back = XmppPacketCodec::decode(asDelivered(withBodies), "localhost", kNow);
        ASSERT_TRUE(back.packet) << c.what;
        EXPECT_EQ(sys::Json::encode(back.packet->bodies), sys::Json::encode(packet.bodies))
            << c.what;
        EXPECT_EQ(back.packet->conversationType, c.chatType) << c.what;
        EXPECT_EQ(back.packet->encrypted, c.encrypted) << c.what;
    }
    // The carriage return is legal XML, so the body part stays at 4 bytes, but it forces the JSON
    // copy: two quotes, a and b, and two bytes each for the escaped \r and \n make 8.
    EXPECT_EQ(XmppPacketCodec::textBytes("a\r\nb"), 4u + 8u) << "the text, and its JSON";
}

TEST(XmppPacketCodecTest, AnyTextTheLimitAllowsFitsInAMessage) {
    // The longest text of each kind that textBytes lets through is sent, not refused as too
    // large (a control character costs 3 bytes in <body> and 6 in the JSON).
    for (const std::string unit : {"汉", "a", "\x07", "\r\n", "\"", "\xff"}) {
        auto repeated = [&](std::size_t count) {
            std::string text;
            for (std::size_t i = 0; i < count; ++i) text += unit;
            return text;
        };
        // Binary search for the largest count that is allowed. Throughout, fits is a count that
        // passes and over one that does not: zero copies cost nothing, and 40,961 copies of at
        // least one byte exceed 40,960. For the control character it stops at 4,550 copies: 9
        // bytes each plus two quotes make 40,952, and one more copy would give 40,961.
        std::size_t fits = 0;
        std::size_t over = XmppPacketCodec::kMaxTextBytes + 1;
        while (over - fits > 1) {
            const std::size_t middle = (fits + over) / 2;
            const bool allowed =
                XmppPacketCodec::textBytes(repeated(middle)) <= XmppPacketCodec::kMaxTextBytes;
            (allowed ? fits : over) = middle;
        }
        const std::string text = repeated(fits);
        sys::IMPacket packet = samplePacket();
        // The sample extension stays in the packet, so the size checked is text plus extension.
        // The text limit leaves 8,192 bytes of the message for it.
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
        std::size_t size = 0;
        XmppPacketCodec::encode(packet, "localhost", &size);
        // The unit is printed as JSON so that a control character can be read in a failure
        // message.
        EXPECT_LE(size, XmppPacketCodec::kMaxMessageBytes) << sys::Json::encode(sys::Value(unit));
    }
}

TEST(XmppPacketCodecTest, ServerDelayStampIsTheTimeOfAKeptMessage) {
    XmppElement stanza = XmppPacketCodec::encode(samplePacket(), "localhost");
    // The reference stays good for the whole test because no further child is added to stanza.
    // asDelivered works on a copy, so changing the delay here alters what the second decode sees
    // and nothing in the first.
    XmppElement& delay = stanza.addChild(XmppElement("delay", "urn:xmpp:delay"));
    delay.setAttribute("from", "localhost").setAttribute("stamp", "2023-11-14T22:13:20Z");
    auto decoded = XmppPacketCodec::decode(asDelivered(stanza), "localhost", kNow);
    ASSERT_TRUE(decoded.packet);
    EXPECT_TRUE(decoded.delayed);
    EXPECT_EQ(decoded.packet->timestamp, 1'700'000'000'000);

    // A stamp a peer added is not the server's word.
    delay.setAttribute("from", "alice@localhost/phone");
    decoded = XmppPacketCodec::decode(asDelivered(stanza), "localhost", kNow);
    EXPECT_FALSE(decoded.delayed);
    EXPECT_EQ(decoded.packet->timestamp, kNow);
}

// Both elements name the server and both stamps parse, so neither the address nor the format tells
// them apart. Their order does: decode walks all children and keeps the last delay it meets, so
// the order of the two addChild calls below is the point of the test.
TEST(XmppPacketCodecTest, ADelayTheSenderWroteInTheServersNameIsNotTheTime) {
    // The sender's own element comes first; the server adds its stamp after it when it keeps
    // the message.
    XmppElement stanza = XmppPacketCodec::encode(samplePacket(), "localhost");
    stanza.addChild(XmppElement("delay", "urn:xmpp:delay"))
        .setAttribute("from", "localhost")
        .setAttribute("stamp", "2099-01-01T00:00:00Z");
    stanza.addChild(XmppElement("delay", "urn:xmpp:delay"))
        .setAttribute("from", "localhost")
        .setAttribute("stamp", "2023-11-14T22:13:20Z");
    const auto decoded = XmppPacketCodec::decode(asDelivered(stanza), "localhost", kNow);
    ASSERT_TRUE(decoded.packet);
    EXPECT_EQ(decoded.packet->timestamp, 1'700'000'000'000) << "the server's, not 2099";
}

TEST(XmppPacketCodecTest, TextReadByTheConnectionsParserDecodes) {
    // Goes through the real parser instead of building elements by hand, which shows that its
    // output has the shape decode expects: entities resolved, and the xmlns of <ext> and <delay>
    // held as the element's namespace and not as an attribute. The nested letters exist for the
    // depth check at the end.
    const auto stanza = sys::XmppStream::parse(
        R"(<message type="chat" id="i1" from="alice@localhost/d" to="bob@localhost/d">)"
        R"(<body>hi &amp; bye</body><ext xmlns="urn:drapolix:im:1">{"n":1}</ext>)"
        R"(<delay xmlns="urn:xmpp:delay" from="localhost" stamp="2023-11-14T22:13:20Z"/>)"
        R"(<a><b><c><d><e><f><g><h><i><j><k><l><m><n><o><p><q/></p></o></n></m></l></k>)"
        R"(</j></i></h></g></f></e></d></c></b></a></message>)");
    ASSERT_TRUE(stanza);
    const auto decoded = XmppPacketCodec::decode(*stanza, "localhost", kNow);
    ASSERT_TRUE(decoded.packet);
    EXPECT_EQ(decoded.packet->id, "i1");
    EXPECT_EQ(decoded.packet->bodies.asArray()->at(0)["text"].asString(), "hi & bye");
    EXPECT_EQ(sys::Json::encode(decoded.packet->ext), R"({"n":1})");
    EXPECT_EQ(decoded.packet->timestamp, 1'700'000'000'000);
    const XmppElement* deepest = stanza->child("a");
    // The message is level 1 and <a> level 2, so counting starts at 2 and grows by one for each
    // step down the first child. In the XML above, <q> sits at level 18.
    int depth = 2;
    while (deepest && !deepest->children.empty()) {
        deepest = &deepest->children.front();
        ++depth;
    }
    EXPECT_EQ(depth, sys::XmppStream::kMaxDepth) << "deeper elements are left out";
    EXPECT_FALSE(sys::XmppStream::parse("<message><body>cut"));
}

TEST(XmppPacketCodecTest, OnlyCharactersXmlAllowsLeaveInAStanza) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // The NUL is added as its own string because a literal converted to std::string ends at its
    // first NUL. The number of replacements matters: U+FFFE is well formed and gives one for its
    // three bytes, while the surrogate, the overlong form and the cut sequence are malformed and
    // give one per byte. The overlong C0 AF would decode to 2F, which is below the 80 that two
    // bytes must reach.
    const Case cases[] = {
        {"plain 你好 😀 \t\n\r", "plain 你好 😀 \t\n\r"},
        {"bell\x07 vt\x0B nul" + std::string(1, '\0'),
         "bell" + replacement + " vt" + replacement + " nul" + replacement},
        {"\xEF\xBF\xBE", replacement},                              // U+FFFE
        {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
        {"\xC0\xAF", replacement + replacement},                    // an overlong "/"
        {"cut \xE4\xBD", "cut " + replacement + replacement},       // a sequence cut short
    };
    for (const Case& c : cases) EXPECT_EQ(XmppElement::xmlCharacters(c.in), c.out) << c.in;
}

TEST(XmppPacketCodecTest, BadOrStrangeMessagesSayWhatWasWrongAndKeepWhatCanBeShown) {
    // Adds a child in the codec's own namespace, without which decode would not see an "ext" or
    // "bodies" element at all. The message is taken by value, so the caller's stays as it was.
    auto withChild = [](XmppElement message, std::string name, std::string text) {
        message.addChild(XmppElement(std::move(name), XmppPacketCodec::kNamespace)).text =
            std::move(text);
        return message;
    };
    // Has no receiver, yet the expected problem is its size: decode looks at the oversized mark
    // before it reads any address.
    XmppElement oversized("message");
    oversized.setAttribute("id", "big").setAttribute("from", "alice@localhost/x");
    oversized.oversized = true;
    // Gets its addresses in the table below, so it passes the checks of sender, receiver and type
    // and fails for want of a body alone.
    XmppElement bare("message");
    bare.setAttribute("type", "chat");

    struct Case {
        const char* name;
        XmppElement stanza;
        const char* problem;  // a fragment of the problem, "" for none
        const char* text;     // the text body delivered, nullptr when nothing is delivered
        bool hasExt;
    };
    // Three outcomes are covered: refused (no text expected), delivered with a part missing (a
    // problem and a text), and delivered whole. Integers in the extension must fit 64 signed bits:
    // 18446744073709551615 is above 9223372036854775807 and costs the message its extension. The
    // row of extremes is kept because its first number is inside a string, the next two are
    // exactly the limits, and 1e19 has an exponent and so counts as a fraction. In the last row
    // the known body is used and the plain text is not.
    const Case cases[] = {
        {"plain client", plainMessage("hi"), "", "hi", false},
        {"headline", plainMessage("news", "headline"), "", "news", false},
        {"group chat", plainMessage("x", "groupchat"), "type \"groupchat\" are not supported",
         nullptr, false},
        {"unknown type", plainMessage("x", "shout"), "type \"shout\" are not supported", nullptr,
         false},
        {"foreign sender", asDelivered(plainMessage("x"), "alice@elsewhere.example/phone"),
         "not an account of this service", nullptr, false},
        {"sender with a bad name", asDelivered(plainMessage("x"), "Alice@localhost/phone"),
         "not an account of this service", nullptr, false},
        {"oversized", oversized, "larger than the connection accepts", nullptr, false},
        {"nothing to show", asDelivered(bare), "nothing to show", nullptr, false},
        {"extension not JSON", withChild(plainMessage("hi"), "ext", "{broken"),
         "extension is not a JSON object; delivered without it", "hi", false},
        {"extension not an object", withChild(plainMessage("hi"), "ext", "[1]"),
         "extension is not a JSON object", "hi", false},
        {"extension kept", withChild(plainMessage("hi"), "ext", R"({"a":"1"})"), "", "hi", true},
        {"extension with 2^64-1",
         withChild(plainMessage("hi"), "ext", R"({"n":18446744073709551615})"),
         "an integer too large to keep exactly; delivered without it", "hi", false},
        {"extension with a huge integer deep inside",
         withChild(plainMessage("hi"), "ext", R"({"a":[1,{"b":-123456789012345678901234567890}]})"),
         "an integer too large", "hi", false},
        {"extension with the extremes kept exactly",
         withChild(plainMessage("hi"), "ext",
                   R"({"big":"18446744073709551615","max":9223372036854775807,)"
                   R"("min":-9223372036854775808,"x":1e19})"),
         "", "hi", true},
        {"bodies not JSON", withChild(plainMessage("fallback"), "bodies", "nope"),
         "bodies are not a JSON array; its plain text was kept", "fallback", false},
        {"unknown body type", withChild(plainMessage("fallback"), "bodies", R"([{"type":99}])"),
         "1 body of an unknown type left out; its plain text was kept", "fallback", false},
        {"unknown body beside a known one",
         withChild(plainMessage("fallback"), "bodies", R"([{"type":99},{"type":1,"text":"real"}])"),
         "1 body of an unknown type left out", "real", false},
    };
    for (const Case& c : cases) {
        const auto decoded = XmppPacketCodec::decode(c.stanza, "localhost", kNow);
        // An empty fragment asks for no problem at all. It cannot go through find, which would
        // match an empty string in any text.
        if (*c.problem) {
            EXPECT_NE(decoded.problem.find(c.problem), std::string::npos)
                << c.name << ": " << decoded.problem;
        } else {
            EXPECT_EQ(decoded.problem, "") << c.name;
        }
        // An assertion, not an expectation: on a mismatch the lines below could read a packet that
        // is not there. Rows that expect a refusal have nothing more to compare and are skipped.
        ASSERT_EQ(decoded.packet.has_value(), c.text != nullptr) << c.name;
        if (!decoded.packet) continue;
        const sys::Value& first = (*decoded.packet->bodies.asArray())[0];
        EXPECT_EQ(first["text"].asString(), c.text) << c.name;
        EXPECT_EQ(decoded.packet->ext.isDictionary(), c.hasExt) << c.name;
    }
}

// A plain client may leave the id out, or make it longer than a stored id: the message still
// has one id however it comes (live with the server's <stanza-id>, kept with it and a delay
// stamp, or read from the archive, whose result names it), so it is stored and shown once.
TEST(XmppPacketCodecTest, AMessageWithoutAUsableIdHasOneIdHoweverItCame) {
    const auto withId = [](const char* id) {
        XmppElement message = plainMessage("a");
        // Relies on plainMessage setting type first and id second. With a null id the attribute
        // stays out; otherwise the new one is appended at the end.
        message.attributes.erase(message.attributes.begin() + 1);  // "id"
        if (id) message.setAttribute("id", id);
        return message;
    };
    // Imitates the mark a server puts on a message it archives. The name in "by" is a parameter so
    // that the same element can also be made in someone else's name.
    const auto stamped = [](XmppElement message, const char* by) {
        message.addChild(XmppElement("stanza-id", "urn:xmpp:sid:0"))
            .setAttribute("by", by)
            .setAttribute("id", "A7");
        return message;
    };
    const auto kept = [](XmppElement message) {
        message.addChild(XmppElement("delay", "urn:xmpp:delay"))
            .setAttribute("from", "localhost")
            .setAttribute("stamp", "2023-11-14T22:13:20Z");
        return message;
    };
    // Longer than the 128 characters a stored id may have, so decode replaces it by a digest.
    const std::string longId(200, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> ids;  // of the same message, as it came each way
    };
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A
    // failed decode gives an empty id, which the assertion on the first id of each case then
    // catches.
    const auto idOf = [](const XmppElement& message, std::string_view archiveId = {}) {
        const auto decoded = XmppPacketCodec::decode(message, "localhost", kNow, archiveId);
        EXPECT_TRUE(decoded.packet) << decoded.problem;
        return decoded.packet ? decoded.packet->id : std::string();
    };
    // Without an id the message is known by the archive's name for it, so each way of arrival must
    // supply A7: as a stanza-id, or as decode's last argument, which gives "~archive-A7". With a
    // long id the digest of that id decides, so the second way can do without a stanza-id and the
    // A7 of the others has no influence.
    const Case cases[] = {
        {"no id",
         {idOf(stamped(withId(nullptr), "bob@localhost")),
          idOf(kept(stamped(withId(nullptr), "bob@localhost"))), idOf(withId(nullptr), "A7")}},
        {"too long an id",
         {idOf(stamped(withId(longId.c_str()), "bob@localhost")),
          idOf(kept(withId(longId.c_str()))), idOf(withId(longId.c_str()), "A7")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.ids.front().empty());
        EXPECT_LE(c.ids.front().size(), 128u);
        for (const std::string& id : c.ids) EXPECT_EQ(id, c.ids.front());
    }
    EXPECT_NE(cases[0].ids.front(), cases[1].ids.front());
    // A stanza-id in another's name is a sender's own doing: it names nothing here.
    EXPECT_NE(idOf(stamped(withId(nullptr), "eve@localhost")), cases[0].ids.front());
    // Two long ids stay two messages.
    EXPECT_NE(idOf(withId((longId + "1").c_str())), idOf(withId((longId + "2").c_str())));
    // The sender's own id, when it fits, is the id.
    EXPECT_EQ(idOf(stamped(withId("p-1"), "bob@localhost")), "p-1");
}

TEST(XmppPacketCodecTest, AccountNamesAreTheServiceOwnPlainNames) {
    for (const char* good : {"3cd24fb0d6963f7d", "alice", "a.b-c_d"}) {
        EXPECT_TRUE(XmppPacketCodec::isValidAccount(good)) << good;
    }
    // Capitals are refused, not folded to lower case. The last name fails because its UTF-8 bytes
    // are outside the plain set.
    for (const char* bad : {"", "Alice", "bob@evil.example", "a/b", "a b", "名字"}) {
        EXPECT_FALSE(XmppPacketCodec::isValidAccount(bad)) << bad;
    }
    // One more than the 64 characters allowed.
    EXPECT_FALSE(XmppPacketCodec::isValidAccount(std::string(65, 'a')));
    EXPECT_EQ(XmppPacketCodec::accountOf("bob@localhost/phone", "localhost"), "bob");
    EXPECT_EQ(XmppPacketCodec::accountOf("bob@localhost", "localhost"), "bob");
    // An address without "@" is the server itself and belongs to no account.
    EXPECT_EQ(XmppPacketCodec::accountOf("localhost", "localhost"), std::nullopt);
    // The domain is compared whole after the resource is cut off, so one that merely starts with
    // the right name does not match.
    EXPECT_EQ(XmppPacketCodec::accountOf("bob@localhost.evil/x", "localhost"), std::nullopt);
}

TEST(XmppPacketCodecTest, DateTimesReadWithFractionsAndOffsets) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> millis;
    };
    // An offset is subtracted to get UTC: 06:13:20 at +08:00 is 22:13:20 the day before, and
    // 20:13:20.5 at -02:00 is 22:13:20.5. Fraction digits count 100, 10 and 1 milliseconds, so .25
    // is 200 + 50 and .5 is 500. The rest are refused: a space in place of the T, a month 13, no
    // zone, and an empty text.
    for (const Case& c :
         {Case{"2023-11-14T22:13:20Z", 1'700'000'000'000},
          Case{"2023-11-14T22:13:20.25Z", 1'700'000'000'250},
          Case{"2023-11-15T06:13:20+08:00", 1'700'000'000'000},
          Case{"2023-11-14T20:13:20.5-02:00", 1'700'000'000'500},
          Case{"2023-11-14 22:13:20Z", std::nullopt}, Case{"2023-13-14T22:13:20Z", std::nullopt},
          Case{"2023-11-14T22:13:20", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(XmppPacketCodec::parseStamp(c.text), c.millis) << c.text;
    }
}

}  // namespace
