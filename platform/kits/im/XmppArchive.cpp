/*
 * Builds the queries that page through an account's message archive and picks the answers apart.
 * The functions keep no state: the caller holds the query id and the position between them. The id
 * given to pageQuery must be handed to itemOf again, which takes only results that carry it. Once
 * the answer to the query arrives, pageEndOf tells whether to go on, and its last id can serve as
 * the next query's `after`.
 */
#include "platform/kits/im/XmppArchive.h"

#include <ctime>

#include "platform/kits/im/XmppPacketCodec.h"

namespace sys {
namespace {

constexpr const char* kResultSetNamespace = "http://jabber.org/protocol/rsm";
constexpr const char* kDataFormNamespace = "jabber:x:data";
constexpr const char* kForwardedNamespace = "urn:xmpp:forward:0";
constexpr const char* kArchiveStampNamespace = "urn:xmpp:delay";
constexpr const char* kStanzaIdNamespace = "urn:xmpp:sid:0";
constexpr const char* kStanzaErrorNamespace = "urn:ietf:params:xml:ns:xmpp-stanzas";

XmppElement field(const std::string& name, std::string value) {
    XmppElement field("field");
    field.setAttribute("var", name);
    field.addChild(XmppElement("value")).text = std::move(value);
    return field;
}

// A missing element and an unreadable stamp both give 0, the value Item documents for an unknown
// time.
std::int64_t stampOf(const XmppElement* element, std::string_view attribute) {
    if (!element) return 0;
    return XmppPacketCodec::parseStamp(element->attribute(attribute)).value_or(0);
}

}  // namespace

XmppElement XmppArchive::pageQuery(const std::string& id, const IMArchivePosition& from,
                                   const std::string& until) {
    XmppElement query("query", kNamespace);
    query.setAttribute("queryid", id);
    // The archive's id wins over the time: {"A7", 1'000'000'000'000} asks by `after` alone, while
    // {"", 999'999'999'000} asks from 2001-09-09T01:46:39Z. With neither, the reading starts at
    // the archive's beginning.
    const bool fromTime = from.after.empty() && from.since > 0;
    if (fromTime || !until.empty()) {
        XmppElement& form = query.addChild(XmppElement("x", kDataFormNamespace));
        form.setAttribute("type", "submit");
        XmppElement& type = form.addChild(field("FORM_TYPE", kNamespace));
        type.setAttribute("type", "hidden");
        if (fromTime) form.addChild(field("start", stamp(from.since)));
        if (!until.empty()) form.addChild(field("before-id", until));
    }
    XmppElement& page = query.addChild(XmppElement("set", kResultSetNamespace));
    page.addChild(XmppElement("max")).text = std::to_string(kPageSize);
    if (!from.after.empty()) page.addChild(XmppElement("after")).text = from.after;
    XmppElement iq("iq");
    // One id serves both the iq and its queryid, so the results and the closing answer can be
    // matched to the same request.
    iq.setAttribute("type", "set").setAttribute("id", id);
    iq.addChild(std::move(query));
    return iq;
}

std::string XmppArchive::archiveIdOf(const XmppElement& message, std::string_view ownJid) {
    // The server removes a stanza-id in the account's name that a sender wrote, so one there
    // is its own.
    for (const XmppElement& child : message.children) {
        // A stanza-id in another name is passed over, since its id means nothing in this account's
        // archive.
        if (child.name == "stanza-id" && child.xmlns == kStanzaIdNamespace &&
            child.attribute("by") == ownJid) {
            return std::string(child.attribute("id"));
        }
    }
    return {};
}

bool XmppArchive::isResult(const XmppElement& stanza) {
    return stanza.child("result", kNamespace) != nullptr;
}

std::optional<XmppArchive::Item> XmppArchive::itemOf(const XmppElement& stanza,
                                                     std::string_view queryId,
                                                     std::string_view ownJid) {
    // Anyone can send a message that looks like a result: only the account's own archive
    // (the server answers in its name, or without a name) is believed.
    const std::string_view from = stanza.attribute("from");
    // The match is exact: for bob@localhost, both bob@localhost/drapolix and localhost are
    // refused.
    if (!from.empty() && from != ownJid) return std::nullopt;
    const XmppElement* result = stanza.child("result", kNamespace);
    // An empty queryId is refused first, or it would match a result that has no queryid. A result
    // without an id could not serve as a position to read on from.
    if (!result || queryId.empty() || result->attribute("queryid") != queryId ||
        result->attribute("id").empty()) {
        return std::nullopt;
    }
    const XmppElement* forwarded = result->child("forwarded", kForwardedNamespace);
    const XmppElement* message = forwarded ? forwarded->child("message") : nullptr;
    if (!message) return std::nullopt;
    // The item points into `stanza`, so it must not outlive it.
    return Item{{std::string(result->attribute("id")),
                 stampOf(forwarded->child("delay", kArchiveStampNamespace), "stamp")},
                message};
}

XmppArchive::PageEnd XmppArchive::pageEndOf(const XmppElement& answer) {
    PageEnd end;
    const XmppElement* fin = answer.child("fin", kNamespace);
    // An answer without a fin, such as an error, reads as not complete with no last id;
    // isUnknownPosition tells one such error apart.
    if (!fin) return end;
    end.complete = fin->attribute("complete") == "true";
    const XmppElement* page = fin->child("set", kResultSetNamespace);
    if (const XmppElement* last = page ? page->child("last") : nullptr) end.last = last->text;
    return end;
}

bool XmppArchive::isUnknownPosition(const XmppElement& answer) {
    const XmppElement* error = answer.child("error");
    // Other errors, such as service-unavailable, give false: they say nothing about the position.
    return answer.attribute("type") == "error" && error &&
           error->child("item-not-found", kStanzaErrorNamespace);
}

std::string XmppArchive::stamp(std::int64_t milliseconds) {
    // Dropping the milliseconds moves a positive time back, never forward, so a `start` made from
    // it skips no message: 1'000'000'000'999 becomes 2001-09-09T01:46:40Z.
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm tm{};
    // The Z in the format promises UTC, so local time would shift the bound.
    gmtime_r(&seconds, &tm);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(text, length);
}

}  // namespace sys
