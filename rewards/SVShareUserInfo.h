/*
 * Wraps one user record of the share kit in a read-only interface, so that code handed a platform
 * user can read it without the kit's own type. The record is taken in once at construction, and
 * the getters answer straight from it. With no setter, the values stay as they were when the
 * object was made.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/kits/ShareKit.h"

// A platform user as the share facade hands it on.
class ISVShareUserInfo {
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~ISVShareUserInfo() = default;
    virtual const std::string& uid() const = 0;
    virtual std::int64_t gender() const = 0;
    virtual const std::string& nickname() const = 0;
    virtual const std::string& profileImage() const = 0;
    virtual const std::string& birthday() const = 0;
    virtual const std::string& verifyReason() const = 0;
    virtual std::int64_t verifyType() const = 0;
    virtual const std::string& url() const = 0;
    virtual std::int64_t followerCount() const = 0;
    virtual std::int64_t friendCount() const = 0;
    virtual std::int64_t shareCount() const = 0;
    virtual std::int64_t level() const = 0;
    virtual const sys::Value& educations() const = 0;
    virtual const sys::Value& works() const = 0;
    virtual const std::string& aboutMe() const = 0;
    virtual const sys::Value& sourceData() const = 0;
};

// Answers every value from the share kit's user record, unchanged.
class SVShareUserInfo : public ISVShareUserInfo {
public:
    // Taken by value and moved into place: a caller's named record is copied once, a temporary not
    // at all. Being explicit, it keeps a kit record from turning into this type unnoticed.
    explicit SVShareUserInfo(sys::ShareUser kitUserInfo) : kitUserInfo_(std::move(kitUserInfo)) {}

    const sys::ShareUser& kitUserInfo() const { return kitUserInfo_; }

    const std::string& uid() const override { return kitUserInfo_.uid; }
    // The kit's number as it stands, with no mapping or range check; the same holds for verifyType
    // and level.
    std::int64_t gender() const override { return kitUserInfo_.gender; }
    const std::string& nickname() const override { return kitUserInfo_.nickname; }
    const std::string& profileImage() const override { return kitUserInfo_.profileImage; }
    const std::string& birthday() const override { return kitUserInfo_.birthday; }
    const std::string& verifyReason() const override { return kitUserInfo_.verifyReason; }
    std::int64_t verifyType() const override { return kitUserInfo_.verifyType; }
    const std::string& url() const override { return kitUserInfo_.url; }
    std::int64_t followerCount() const override { return kitUserInfo_.followerCount; }
    std::int64_t friendCount() const override { return kitUserInfo_.friendCount; }
    std::int64_t shareCount() const override { return kitUserInfo_.shareCount; }
    std::int64_t level() const override { return kitUserInfo_.level; }
    const sys::Value& educations() const override { return kitUserInfo_.educations; }
    const sys::Value& works() const override { return kitUserInfo_.works; }
    const std::string& aboutMe() const override { return kitUserInfo_.aboutMe; }
    const sys::Value& sourceData() const override { return kitUserInfo_.sourceData; }

private:
    // The getters that return references point into this member, so those references are valid
    // only while this object lives; copy a value to keep it longer. A default record gives empty
    // strings, as after a failed lookup.
    sys::ShareUser kitUserInfo_;
};
