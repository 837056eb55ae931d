/*
 * Chooses the IM client's transport from the configuration and supplies the clock for packet time
 * stamps.
 */
#include "platform/kits/im/IMTransport.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/kits/im/XmppTransport.h"

namespace sys {

std::unique_ptr<IMTransport> IMTransport::makeConfigured() {
    const std::string choice = Config::shared().get("im_transport", "xmpp");
    if (choice == "hub") return std::make_unique<IMHubTransport>();
    // A misspelt setting is logged and still yields a working transport; an unset one takes the
    // default "xmpp" and logs nothing.
    if (choice != "xmpp") {
        Log::write("config: setting \"im_transport\" is neither \"xmpp\" nor \"hub\"; using xmpp");
    }
    return std::make_unique<XmppTransport>(XmppTransport::settingsFromConfig());
}

std::int64_t IMTransport::nowMilliseconds() {
    // The cast drops what is left below a millisecond: 1.2345 seconds gives 1234.
    return static_cast<std::int64_t>(RunLoop::main().date().secondsSince1970 * 1000.0);
}

}  // namespace sys
