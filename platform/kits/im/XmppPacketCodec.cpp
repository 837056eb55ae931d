#include "platform/kits/im/XmppPacketCodec.h"

#include <cctype>
#include <charconv>
#include <ctime>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/kits/im/XmppArchive.h"

namespace sys {
namespace {

constexpr const char* kDelayNamespace = "urn:xmpp:delay";
constexpr std::size_t kMaxIdLength = 128;

// What a plain XMPP client shows of the bodies: texts, place names and attachment addresses.
std::string fallbackText(const Value& bodies) {
    std::string text;
    const ArrayPtr records = bodies.asArray();
    if (!records) return text;
    for (const Value& record : *records) {
        const std::int64_t type = record["type"].asInt();
        const std::string& part =
            type == static_cast<std::int64_t>(IMBodyType::Text)       ? record["text"].asString()
            : type == static_cast<std::int64_t>(IMBodyType::Location) ? record["address"].asString()
                                                                      : record["url"].asString();
        if (part.empty()) continue;
        if (!text.empty()) text += '\n';
        text += part;
    }
    return text;
}

// XML carries the text as it is: no character it leaves out, and no carriage return, which
// its parsers turn into a line feed.
bool xmlKeeps(std::string_view text) {
    return text.find('\r') == std::string_view::npos && XmppElement::xmlCharacters(text) == text;
}

// The packet is one text that its <body> carries whole, with the attributes of <bodies> at
// their defaults: every receiver reads such a <body> as that one text.
bool bodyCarriesAll(const IMPacket& packet) {
    const ArrayPtr records = packet.bodies.asArray();
    if (!records || records->size() != 1 || packet.conversationType != kIMOneToOneChat ||
        packet.encrypted) {
        return false;
    }
    const Value& record = records->at(0);
    const DictionaryPtr fields = record.asDictionary();
    return fields && fields->size() == 2 &&
           record["type"].asInt() == static_cast<std::int64_t>(IMBodyType::Text) &&
           record["text"].isString() && !record["text"].asString().empty() &&
           xmlKeeps(record["text"].asString());
}

// A message's id for this phone. The sender's, when it gave one that fits; one too long for a
// stored id is known by its digest, and a message without one by the id the account's archive
// gave it (the server's <stanza-id> on a message routed or kept for the account, the result's
// id in a reading of the archive): the same message however it came, live, kept or read again
// from the archive. Only a message the archive never took, without an id of its sender's, has
// nothing that tells it from another of the same content, and gets an id of its own.
std::string idOf(const XmppElement& message, const std::string& ownJid,
                 std::string_view archiveId) {
    const std::string_view id = message.attribute("id");
    if (!id.empty() && id.size() <= kMaxIdLength) return std::string(id);
    if (!id.empty()) return "~sha1-" + Digest::sha1Hex(id);
    const std::string archived =
        archiveId.empty() ? XmppArchive::archiveIdOf(message, ownJid) : std::string(archiveId);
    if (archived.empty()) return IMMessage::newId();
    if (archived.size() + 9 > kMaxIdLength) return "~archive-" + Digest::sha1Hex(archived);
    return "~archive-" + archived;
}

void addExt(XmppElement& message, const IMPacket& packet, std::size_t& bytes) {
    if (!packet.ext.isDictionary()) return;
    XmppElement& ext = message.addChild(XmppElement("ext", XmppPacketCodec::kNamespace));
    ext.text = Json::encode(packet.ext);
    bytes += ext.text.size();
}

// Whether JSON text (valid) writes an integer outside what a Value keeps exactly (64-bit
// signed): read, it would become the nearest double, a different number.
bool holdsInexactInteger(std::string_view json) {
    for (std::size_t at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '"') {
            for (++at; at < json.size() && json[at] != '"'; ++at) {
                if (json[at] == '\\') ++at;
            }
            continue;
        }
        if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) continue;
        std::size_t end = at;
        bool integer = true;
        while (end < json.size() &&
               std::string_view("-+0123456789.eE").find(json[end]) != std::string_view::npos) {
            if (json[end] == '.' || json[end] == 'e' || json[end] == 'E') integer = false;
            ++end;
        }
        std::int64_t value = 0;
        if (integer && std::from_chars(json.data() + at, json.data() + end, value).ec ==
                           std::errc::result_out_of_range) {
            return true;
        }
        at = end - 1;
    }
    return false;
}

void addProblem(std::string& problems, std::string_view problem) {
    if (!problems.empty()) problems += "; ";
    problems += problem;
}

int digits(std::string_view text, std::size_t at, std::size_t count, bool& ok) {
    int value = 0;
    if (at + count > text.size()) {
        ok = false;
        return 0;
    }
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) ok = false;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

bool XmppPacketCodec::isValidAccount(std::string_view account) {
    if (account.empty() || account.size() > 64) return false;
    for (const char c : account) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::optional<std::string> XmppPacketCodec::accountOf(std::string_view jid,
                                                      std::string_view domain) {
    const std::string_view bare = jid.substr(0, jid.find('/'));
    const std::size_t at = bare.find('@');
    if (at == std::string_view::npos || bare.substr(at + 1) != domain) return std::nullopt;
    const std::string_view account = bare.substr(0, at);
    if (!isValidAccount(account)) return std::nullopt;
    return std::string(account);
}

XmppElement XmppPacketCodec::encode(const IMPacket& packet, std::string_view domain,
                                    std::size_t* size) {
    XmppElement message("message");
    message.setAttribute("type", "chat");
    message.setAttribute("to", packet.to + "@" + std::string(domain));
    message.setAttribute("id", packet.id);

    std::size_t bytes = 0;
    const std::string fallback = fallbackText(packet.bodies);
    if (!fallback.empty()) {
        message.addChild(XmppElement("body")).text = fallback;
        // As it leaves: what XML cannot carry becomes U+FFFD.
        bytes += XmppElement::xmlCharacters(fallback).size();
    }
    if (bodyCarriesAll(packet)) {
        addExt(message, packet, bytes);
        if (size) *size = bytes;
        return message;
    }
    XmppElement& bodies = message.addChild(XmppElement("bodies", kNamespace));
    bodies.setAttribute("chat-type", std::to_string(packet.conversationType));
    bodies.setAttribute("encrypted", packet.encrypted ? "1" : "0");
    bodies.text = Json::encode(packet.bodies.isArray() ? packet.bodies : Value::array());
    bytes += bodies.text.size();
    addExt(message, packet, bytes);
    if (size) *size = bytes;
    return message;
}

std::size_t XmppPacketCodec::textBytes(std::string_view text) {
    if (xmlKeeps(text)) return text.size();
    // The <body> carries what XML allows (a character it leaves out becomes U+FFFD, 3 bytes),
    // and the JSON of the bodies the text again, escaped (a control character as \u0007).
    return XmppElement::xmlCharacters(text).size() + Json::encode(Value(std::string(text))).size();
}

XmppPacketCodec::Decoded XmppPacketCodec::decode(const XmppElement& message,
                                                 std::string_view domain, std::int64_t now,
                                                 std::string_view archiveId) {
    Decoded decoded;
    const std::string from(message.attribute("from"));
    const std::string context = "message " + std::string(message.attribute("id")) + " from " +
                                (from.empty() ? std::string("nobody") : from) + ": ";
    auto refuse = [&](std::string_view why) {
        decoded.problem = context + std::string(why);
        return decoded;
    };
    if (message.oversized) return refuse("larger than the connection accepts; dropped");
    const std::optional<std::string> sender = accountOf(from, domain);
    if (!sender) return refuse("the sender is not an account of this service; dropped");
    const std::optional<std::string> receiver = accountOf(message.attribute("to"), domain);
    if (!receiver) return refuse("not addressed to an account of this service; dropped");
    const std::string_view type = message.attribute("type");
    if (type != "" && type != "chat" && type != "normal" && type != "headline") {
        return refuse("messages of type \"" + std::string(type) + "\" are not supported; dropped");
    }

    IMPacket packet;
    std::string problems;
    Array records;
    if (const XmppElement* bodies = message.child("bodies", kNamespace)) {
        const std::optional<Value> list = Json::decode(bodies->text);
        if (!list || !list->isArray()) {
            addProblem(problems, "its bodies are not a JSON array");
        } else {
            std::size_t unknown = 0;
            for (const Value& record : *list->asArray()) {
                if (record.isDictionary() && IMMessageBody::fromWireRecord(record)) {
                    records.push_back(record);
                } else {
                    ++unknown;
                }
            }
            if (unknown) {
                addProblem(problems, std::to_string(unknown) + " bod" +
                                         (unknown == 1 ? "y" : "ies") +
                                         " of an unknown type left out");
            }
        }
        std::int64_t chatType = 0;
        const std::string_view chatTypeText = bodies->attribute("chat-type");
        std::from_chars(chatTypeText.data(), chatTypeText.data() + chatTypeText.size(), chatType);
        packet.conversationType = chatType;
        const std::string_view encrypted = bodies->attribute("encrypted");
        packet.encrypted = encrypted == "1" || encrypted == "true";
    }
    if (records.empty()) {
        const XmppElement* body = message.child("body");
        if (!body || body->text.empty()) {
            addProblem(problems, "nothing to show; dropped");
            decoded.problem = context + problems;
            return decoded;
        }
        records.push_back(IMMessageBody::textBody(body->text).wireRecord());
        if (!problems.empty()) addProblem(problems, "its plain text was kept");
    }
    if (const XmppElement* ext = message.child("ext", kNamespace)) {
        const std::optional<Value> value = Json::decode(ext->text);
        if (value && value->isDictionary() && holdsInexactInteger(ext->text)) {
            addProblem(problems,
                       "its extension holds an integer too large to keep exactly; delivered "
                       "without it");
        } else if (value && value->isDictionary()) {
            packet.ext = *value;
        } else {
            addProblem(problems, "its extension is not a JSON object; delivered without it");
        }
    }

    packet.id = idOf(message, *receiver + "@" + std::string(domain), archiveId);
    packet.from = *sender;
    packet.to = *receiver;
    packet.bodies = Value(std::move(records));
    packet.timestamp = now;
    // The server adds its own stamp after whatever the sender put in, so only the last delay
    // element can be the server's.
    const XmppElement* delay = nullptr;
    for (const XmppElement& child : message.children) {
        if (child.name == "delay" && child.xmlns == kDelayNamespace) delay = &child;
    }
    if (delay && delay->attribute("from") == domain) {
        if (const auto stamp = parseStamp(delay->attribute("stamp"))) {
            packet.timestamp = *stamp;
            decoded.delayed = true;
        }
    }
    decoded.packet = std::move(packet);
    if (!problems.empty()) decoded.problem = context + problems;
    return decoded;
}

std::optional<std::int64_t> XmppPacketCodec::parseStamp(std::string_view s) {
    bool ok = s.size() >= 20 && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':' &&
              s[16] == ':';
    std::tm tm{};
    tm.tm_year = digits(s, 0, 4, ok) - 1900;
    tm.tm_mon = digits(s, 5, 2, ok) - 1;
    tm.tm_mday = digits(s, 8, 2, ok);
    tm.tm_hour = digits(s, 11, 2, ok);
    tm.tm_min = digits(s, 14, 2, ok);
    tm.tm_sec = digits(s, 17, 2, ok);
    if (!ok) return std::nullopt;
    std::size_t at = 19;
    std::int64_t millis = 0;
    if (at < s.size() && s[at] == '.') {
        int scale = 100;
        for (++at; at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); ++at) {
            millis += (s[at] - '0') * scale;
            scale /= 10;
        }
    }
    std::int64_t offset = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-') && at + 6 == s.size() && s[at + 3] == ':') {
        const int sign = s[at] == '+' ? 1 : -1;
        offset = sign * (digits(s, at + 1, 2, ok) * 3600 + digits(s, at + 4, 2, ok) * 60);
    } else if (!(at + 1 == s.size() && s[at] == 'Z')) {
        ok = false;
    }
    if (!ok || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60) {
        return std::nullopt;
    }
    const std::time_t seconds = timegm(&tm);
    return (static_cast<std::int64_t>(seconds) - offset) * 1000 + millis;
}

}  // namespace sys
