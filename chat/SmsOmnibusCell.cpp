/*
 * Opens the detail screen for the omnibus named in a message, handing it the jid and the other
 * user. Without a message, a jid or a root navigator the call has no visible effect.
 */
#include "chat/SmsOmnibusCell.h"

#include "account/UserInfo.h"
#include "feeds/OmnibusDetailVC.h"
#include "platform/uikit/NavigationController.h"
#include "summon/RootNavigation.h"

void SmsOmnibusCellBase::openOmnibus(const MessageModel& item) {
    if (!item.message) return;
    const std::string jid =
        MessageExt::stringForKey(MessageExt::trustedExt(*item.message), MessageExt::kJid);
    if (jid.empty()) return;
    auto goddess = std::make_shared<UserInfo>();
    // The user info carries nothing but this ID here.
    goddess->setUserID(MessageExt::otherUserID(*item.message));
    auto detail = sys::ViewController::make<OmnibusDetailVC>();
    detail->setJid(jid);
    detail->setGoddessInfo(goddess);
    if (const auto navigator = appRootNavigator()) navigator->pushViewController(detail, true);
}
