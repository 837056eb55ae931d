#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// An account record kept in its own property-list file, Library/drapolix/cache/
// AccountStorage.dat (owner-only: it holds an access token). The session itself lives in
// UserCenter.
class AccountStorage {
public:
    static AccountStorage& sharedInstance();

    AccountStorage(const AccountStorage&) = delete;
    AccountStorage& operator=(const AccountStorage&) = delete;

    // The app's version (GlobalConfig::appVersion) and distribution channel (setting
    // "channel").
    std::string bundleVersion() const;
    std::string channel() const;

    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string value) { accessToken_ = std::move(value); }
    const std::string& tokenSecret() const { return tokenSecret_; }
    void setTokenSecret(std::string value) { tokenSecret_ = std::move(value); }
    const std::string& uid() const { return uid_; }
    void setUid(std::string value) { uid_ = std::move(value); }
    const std::string& uname() const { return uname_; }
    void setUname(std::string value) { uname_ = std::move(value); }
    const std::string& avatar() const { return avatar_; }
    void setAvatar(std::string value) { avatar_ = std::move(value); }
    const std::string& signature() const { return signature_; }
    void setSignature(std::string value) { signature_ = std::move(value); }
    const std::string& pageFlag() const { return pageFlag_; }
    void setPageFlag(std::string value) { pageFlag_ = std::move(value); }
    std::int64_t gender() const { return gender_; }
    void setGender(std::int64_t value) { gender_ = value; }

    // Empties the record, then reads it from the file when there is one. A damaged file is
    // kept aside as "AccountStorage.dat.damaged-<UTC time>"; one that cannot be read is left
    // as it is (see sys::StoredDictionary).
    void load();
    // Writes the record to the file atomically; false when it could not be written.
    bool save() const;
    // Whether the access token is a non-empty text.
    bool isLogin() const { return !accessToken_.empty(); }

    static std::filesystem::path filePath();

    // An empty record.
    void resetForTesting();

private:
    AccountStorage() = default;
    void clear();

    std::string accessToken_;
    std::string tokenSecret_;
    std::string uid_;
    std::string uname_;
    std::string avatar_;
    std::string signature_;
    std::string pageFlag_;
    std::int64_t gender_ = 0;
};
