/*
 * Keeps one account record in memory and moves it to and from a property-list file. Setters change
 * only the memory; save() writes all the fields, and load() replaces them with the file's content
 * or leaves them empty. A new field has to be added to load(), save() and clear() alike.
 */
#include "account/AccountStorage.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/StoredDictionary.h"
#include "platform/foundation/TestReset.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

AccountStorage& AccountStorage::sharedInstance() {
    static AccountStorage instance;
    // Registered once, on first use. The lambda needs no capture because the instance is static.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { instance.resetForTesting(); }), true);
    return instance;
}

std::string AccountStorage::bundleVersion() const {
    return GlobalConfig::appVersion();
}

std::string AccountStorage::channel() const {
    return sys::Config::shared().get("channel");
}

std::filesystem::path AccountStorage::filePath() {
    return sys::Paths::library() / "drapolix" / "cache" / "AccountStorage.dat";
}

void AccountStorage::load() {
    // Clearing comes first so that the early return below leaves an empty record, not the previous
    // account's values.
    clear();
    const sys::StoredDictionary stored = sys::StoredDictionary::read(filePath(), "account storage");
    // Only this state is logged here; any other state but Read ends in the same silent return with
    // an empty record.
    if (stored.state == sys::StoredDictionary::State::OutOfReach) {
        sys::Log::write("account storage: " + stored.problem + "; it is left as it is");
    }
    if (stored.state != sys::StoredDictionary::State::Read) return;
    const TNDataWrapper record = TNDataWrapper::dataWrapperWithObject(sys::Value(stored.values));
    accessToken_ = record.getStringForKey("accessToken");
    tokenSecret_ = record.getStringForKey("tokenSecret");
    uid_ = record.getStringForKey("uid");
    uname_ = record.getStringForKey("uname");
    avatar_ = record.getStringForKey("avatar");
    signature_ = record.getStringForKey("signature");
    gender_ = record.getIntegerForKey("gender");
    pageFlag_ = record.getStringForKey("pageFlag");
}

bool AccountStorage::save() const {
    // These key names must match the ones load() asks for, or a saved value would not be found
    // again.
    const sys::Dictionary record{
        {"accessToken", accessToken_},
        {"tokenSecret", tokenSecret_},
        {"uid", uid_},
        {"uname", uname_},
        {"avatar", avatar_},
        {"signature", signature_},
        {"gender", gender_},
        {"pageFlag", pageFlag_},
    };
    using std::filesystem::perms;
    // The mode is 0600, as the record holds the access token and its secret.
    return sys::Plist::write(filePath(), sys::Value(record), sys::Plist::Format::Xml,
                             perms::owner_read | perms::owner_write);
}

void AccountStorage::resetForTesting() {
    clear();
}

void AccountStorage::clear() {
    accessToken_.clear();
    tokenSecret_.clear();
    uid_.clear();
    uname_.clear();
    avatar_.clear();
    signature_.clear();
    pageFlag_.clear();
    gender_ = 0;
}
