#include "chat/LianxuPushManger.h"

#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/IMClient.h"
#include "ui/LibUtil.h"

namespace {

// The 16 digits in the middle of an MD5 text.
std::string middleOfMd5(std::string_view text) {
    return LibUtil::md5(text).substr(8, 16);
}

}  // namespace

LianxuPushManger& LianxuPushManger::sharedInstance() {
    static LianxuPushManger instance;
    return instance;
}

std::string LianxuPushManger::chatIDForUserID(std::string_view userID) {
    if (userID.empty()) return {};
    return middleOfMd5(userID);
}

std::string LianxuPushManger::passwordForChatID(std::string_view chatID) {
    return middleOfMd5(std::string(chatID) + sys::Config::shared().get("im_password_salt"));
}

void LianxuPushManger::loginTavimore(const UserInfo& user) {
    if (user.userID().empty()) return;
    std::string chatID = chatIDForUserID(user.userID());
    std::string password = passwordForChatID(chatID);
    sys::IMClient::shared().asyncLogin(
        std::move(chatID), std::move(password),
        [](const sys::Value& loginInfo, std::optional<sys::Error> error) {
            auto& manager = LianxuPushManger::sharedInstance();
            manager.loadDataFromDatabase();
            if (loginInfo.isDictionary() && !error) {
                sys::NotificationCenter::defaultCenter().post(NOTI_LIANXU_LOGINSUCCESS);
            }
        });
}

void LianxuPushManger::loadDataFromDatabase() {
    auto& client = sys::IMClient::shared();
    if (!client.migrateLocalData()) client.loadLocalData();
    client.loadAllConversationsFromDatabase(true);
}
