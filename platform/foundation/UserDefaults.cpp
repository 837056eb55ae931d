#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/TextNumbers.h"

namespace sys {
namespace {

constexpr const char* kFileName = "drapolix.plist";

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults& defaults = []() -> UserDefaults& {
        static UserDefaults instance;
        TestReset::add([] { instance.resetForTesting(); });
        return instance;
    }();
    return defaults;
}

void UserDefaults::loadLocked() const {
    if (loaded_) return;
    loaded_ = true;
    path_ = Paths::preferences() / kFileName;
    values_ = std::make_shared<Dictionary>();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string error;
    const auto stored = Plist::read(path_, &error);
    if (!stored || !stored->isDictionary()) {
        // A damaged file is replaced by the next change rather than blocking the app.
        Log::write("user defaults: cannot read " + path_.filename().string() + ": " +
                   (stored ? "not a dictionary" : error));
        return;
    }
    values_ = stored->asDictionary();
}

bool UserDefaults::writeLocked() {
    std::string error;
    using std::filesystem::perms;
    dirty_ = !Plist::write(path_, Value(values_), Plist::Format::Binary,
                           perms::owner_read | perms::owner_write, &error);
    if (dirty_) Log::write("user defaults: cannot write: " + error);
    return !dirty_;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_->get(key).deepCopy(false);
}

bool UserDefaults::boolForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    return value.isString() ? TextNumbers::boolValue(value.asString()) : value.asBool();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    return value.isString() ? TextNumbers::integerValue(value.asString()) : value.asInt();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    return value.isString() ? TextNumbers::doubleValue(value.asString()) : value.asDouble();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isString()) return value.asString();
    if (value.isNumber()) return value.numberText();
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isDate()) return value.asDate();
    return std::nullopt;
}

bool UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNone()) {
        removeObjectForKey(key);
        return true;
    }
    std::string error;
    if (!Plist::encode(value, Plist::Format::Binary, &error)) {
        Log::write("user defaults: refused a value for \"" + std::string(key) + "\": " + error);
        return false;
    }
    std::lock_guard lock(mutex_);
    loadLocked();
    values_->set(std::string(key), value.deepCopy(false));
    writeLocked();
    return true;
}

void UserDefaults::setBool(bool value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setInteger(std::int64_t value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setDouble(double value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setString(std::string value, std::string_view key) {
    setObject(Value(std::move(value)), key);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (values_->remove(key)) writeLocked();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return dirty_ ? writeLocked() : true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return Value(values_).deepCopy(false);
}

void UserDefaults::resetForTesting() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    dirty_ = false;
    path_.clear();
    values_.reset();
}

}  // namespace sys
