#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kits/im/IMArchivePosition.h"
#include "platform/kits/im/XmppElement.h"

namespace sys {

// The server's archive of an account's messages (XEP-0313, paged with XEP-0059): the queries a
// client sends, and what it reads in their answers.
class XmppArchive {
public:
    static constexpr const char* kNamespace = "urn:xmpp:mam:2";
    // The messages a page asks for (a prosody gives 50 at most unless told otherwise).
    static constexpr int kPageSize = 50;

    // Asks for the page of messages that follows `from`, and come before the one the archive
    // calls `until` (none: to the end; a server without XEP-0313's extended queries ignores
    // the bound, and the reader stops there itself); its results carry `id` as their query's.
    static XmppElement pageQuery(const std::string& id, const IMArchivePosition& from,
                                 const std::string& until = {});
    // The archive's id of a message that reached the account (the server's <stanza-id> in the
    // name of `ownJid`, the account's bare address); "" when it carries none.
    static std::string archiveIdOf(const XmppElement& message, std::string_view ownJid);

    // One message of the archive, as a result brings it.
    struct Item {
        // The archive's id of the message, and when the archive took it (milliseconds since
        // 1970; 0 when the result says not).
        IMArchivePosition position;
        // The message as the archive keeps it: inside the result.
        const XmppElement* message = nullptr;
    };
    // Whether the message stanza is a result of an archive query (anyone's).
    static bool isResult(const XmppElement& stanza);
    // The message a result of the query `queryId` carries, read from the archive of `ownJid`
    // (the bare address of the account): a result from anyone else, or of another query, is
    // none, as is one without a message.
    static std::optional<Item> itemOf(const XmppElement& stanza, std::string_view queryId,
                                      std::string_view ownJid);

    // What the answer to a page's query says: whether the page was the last, and the archive's
    // id of its last message ("" when it names none).
    struct PageEnd {
        bool complete = false;
        std::string last;
    };
    static PageEnd pageEndOf(const XmppElement& answer);
    // The answer is the error the archive gives for an `after` it does not hold (any more).
    static bool isUnknownPosition(const XmppElement& answer);

    // An XMPP date-time of a time in milliseconds since 1970, in whole seconds
    // ("2024-05-01T10:20:30Z").
    static std::string stamp(std::int64_t milliseconds);
};

}  // namespace sys
