/*
 * Fills a RequestCaller from the query of the request line and then from the body, so a body field
 * replaces a query parameter of the same name. namedIn picks the body's reader by Content-Type,
 * and both readers hand a finished name and value to take, which drops names it does not know. A
 * reader stops without an error where a field's end has not come, and the fields found before it
 * stay.
 */
#include "tools/demoservice/RequestCaller.h"

#include "platform/foundation/PercentEscape.h"
#include "tools/demoservice/RequestHead.h"

namespace demoservice {
namespace {

void take(RequestCaller& caller, std::string_view name, std::string value) {
    if (name == "token") {
        caller.token = std::move(value);
    } else if (name == "account") {
        caller.imAccount = std::move(value);
    } else if (name == "password") {
        caller.imPassword = std::move(value);
    }
}

// "a=1&b=2": each field followed by "&", or the last one when `whole`.
void readUrlEncoded(RequestCaller& caller, std::string_view text, bool whole) {
    while (!text.empty()) {
        const std::size_t end = text.find('&');
        if (end == std::string_view::npos && !whole) return;
        const std::string_view field = text.substr(0, end);
        // The split comes before the decoding, so an escaped "&" or "=" stays inside its value.
        // The first "=" divides: "a=b=c" gives "a" and "b=c". A field without "=" is skipped.
        const std::size_t equals = field.find('=');
        if (equals != std::string_view::npos) {
            take(caller, sys::percentDecode(field.substr(0, equals), ' '),
                 sys::percentDecode(field.substr(equals + 1), ' '));
        }
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// A parameter of a header value ("form-data; name=\"token\""), quotes taken off.
std::string_view parameterOf(std::string_view value, std::string_view name) {
    // A piece without "=", such as "form-data" itself, is passed over. An absent parameter and an
    // empty one both give an empty view.
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        const std::string_view part = trimmed(value.substr(0, end));
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringCase(trimmed(part.substr(0, equals)), name)) {
            std::string_view found = trimmed(part.substr(equals + 1));
            if (found.size() >= 2 && found.front() == '"' && found.back() == '"') {
                found = found.substr(1, found.size() - 2);
            }
            return found;
        }
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return {};
}

// The plain fields of a multipart body whose content is all there (the next delimiter came).
void readMultipart(RequestCaller& caller, std::string_view body, std::string_view boundary) {
    // Every delimiter then starts a line, the first one too.
    const std::string framed = "\r\n" + std::string(body);
    const std::string delimiter = "\r\n--" + std::string(boundary);
    std::size_t at = framed.find(delimiter);
    while (at != std::string::npos) {
        const std::size_t afterDelimiter = at + delimiter.size();
        if (framed.compare(afterDelimiter, 2, "--") == 0) return;  // the closing one
        // The part's head: from the end of the delimiter's line to its blank line.
        const std::size_t headStart = framed.find("\r\n", afterDelimiter);
        // When headStart is npos this search finds nothing either, so one check covers both a
        // delimiter line and a head that are cut off.
        const std::size_t headEnd = framed.find("\r\n\r\n", headStart);
        if (headEnd == std::string::npos) return;
        const std::size_t contentStart = headEnd + 4;
        const std::size_t next = framed.find(delimiter, contentStart);
        if (next == std::string::npos) return;
        // The head keeps the line break in front of it because headerField skips everything up to
        // the first "\n" as the request line; without it the part's first field would be missed.
        const std::string_view partHead =
            std::string_view(framed).substr(headStart, headEnd - headStart);
        if (const auto disposition = headerField(partHead, "Content-Disposition");
            disposition && parameterOf(*disposition, "filename").empty()) {
            take(caller, parameterOf(*disposition, "name"),
                 framed.substr(contentStart, next - contentStart));
        }
        at = next;
    }
}

}  // namespace

RequestCaller RequestCaller::namedIn(std::string_view head, std::string_view body, bool whole) {
    RequestCaller caller;
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    const std::size_t mark = line.find('?');
    if (mark != std::string_view::npos) {
        // The query's last parameter counts even while the body is partial. In "GET
        // /api/x?a=1&token=t%31 HTTP/1.1" the cut at the space leaves "a=1&token=t%31", which
        // gives the token "t1".
        const std::string_view query = line.substr(mark + 1);
        readUrlEncoded(caller, query.substr(0, query.find(' ')), true);
    }
    const std::string_view type = headerField(head, "Content-Type").value_or("");
    // A missing or empty Content-Type is read as a url-encoded form.
    if (type.empty() ||
        equalsIgnoringCase(type.substr(0, type.find(';')), "application/x-www-form-urlencoded")) {
        readUrlEncoded(caller, body, whole);
    } else if (equalsIgnoringCase(trimmed(type.substr(0, type.find(';'))), "multipart/form-data")) {
        if (const std::string_view boundary = parameterOf(type, "boundary"); !boundary.empty()) {
            readMultipart(caller, body, boundary);
        }
    }
    return caller;
}

}  // namespace demoservice
