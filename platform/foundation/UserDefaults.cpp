/*
 * Keeps the settings in memory as one dictionary and carries each change through to a property
 * list file. Access starts by taking mutex_ and calling loadLocked, which returns at once after a
 * successful load. The typed getters convert the copy that objectForKey hands them, with the lock
 * already released. The typed setters pass through setObject to setObjects, which checks, applies
 * and writes. If loaded_ is still off after a load attempt, the file is out of reach and must not
 * be overwritten; dirty_ means memory holds changes the file lacks.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/StoredDictionary.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/TextNumbers.h"

namespace sys {
namespace {

constexpr const char* kFileName = "drapolix.plist";

}  // namespace

UserDefaults& UserDefaults::standard() {
    // The lambda runs once, on first use, so the reset hook is registered a single time however
    // often standard() is called.
    static UserDefaults& defaults = []() -> UserDefaults& {
        static UserDefaults instance;
        TestReset::add([] { instance.resetForTesting(); });
        return instance;
    }();
    return defaults;
}

// The caller must hold mutex_, which is not recursive. Const because the getters load too, hence
// the mutable fields.
void UserDefaults::loadLocked() const {
    if (loaded_) return;
    // Worked out at load time, not at construction, so a reset followed by a new root leads to the
    // new file.
    path_ = Paths::preferences() / kFileName;
    StoredDictionary stored = StoredDictionary::read(path_, "user defaults");
    // Readers dereference values_ without a check, so it is filled in whatever the state turns out
    // to be.
    values_ = std::move(stored.values);
    // A file an earlier version left open to others is closed here, on every launch that uses
    // it: a launch that changes nothing writes nothing, and only a write gave it 0600.
    if (stored.state == StoredDictionary::State::Read) Paths::closeOwnFile(path_);
    if (stored.state != StoredDictionary::State::OutOfReach) {
        loaded_ = true;
        readProblem_.clear();
        return;
    }
    // Not lost, only out of reach: keep it, and write nothing over it. Each use tries again,
    // logging only when the reason changes.
    if (stored.problem != readProblem_) {
        Log::write("user defaults: " + stored.problem +
                   "; it is kept and no change is written until it can be read");
    }
    readProblem_ = std::move(stored.problem);
}

// Needs mutex_ held and loadLocked called before it, since that sets path_.
bool UserDefaults::writeLocked() {
    if (!loaded_) {
        Log::write("user defaults: not written: " + path_.filename().string() + " cannot be read");
        return false;
    }
    std::string error;
    using std::filesystem::perms;
    // A failed write leaves dirty_ on, which makes the next setObjects or synchronize try again.
    dirty_ = !Plist::write(path_, Value(values_), Plist::Format::Binary,
                           perms::owner_read | perms::owner_write, &error);
    if (dirty_) Log::write("user defaults: " + error);
    return !dirty_;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    // Copied while the lock is held, so no other thread can change a container during the walk.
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
    // A stored boolean counts as a number here: true comes back as "1".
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
    Dictionary one;
    one.set(std::string(key), value);
    return setObjects(one);
}

// Works in two passes: everything is encoded before the store is touched, so one bad value leaves
// it unchanged, then the changes are applied under the lock and written once.
bool UserDefaults::setObjects(const Dictionary& values) {
    std::vector<std::pair<std::string, std::optional<Data>>> changes;
    for (const auto& [key, value] : values) {
        // Left empty, this marks the key for removal.
        std::optional<Data> encoded;
        if (!value.isNone()) {
            std::string error;
            encoded = Plist::encode(value, Plist::Format::Binary, &error);
            if (!encoded) {
                Log::write("user defaults: refused a value for \"" + key + "\": " + error);
                return false;
            }
        }
        changes.emplace_back(key, std::move(encoded));
    }
    std::lock_guard lock(mutex_);
    loadLocked();
    // Nothing is applied to values_ here; writeLocked logs the refusal and returns false.
    if (!loaded_) return writeLocked();
    // The same value, encoded alike (so of the same kinds throughout), is no change: the file
    // is not written again (a launch sets flags it holds already, before its first frame).
    bool changed = dirty_;
    for (const auto& [key, encoded] : changes) {
        const Value* stored = values_->find(key);
        if (!encoded) {
            // remove() stands left of the || because it must run even when changed is already
            // true.
            changed = values_->remove(key) || changed;
            continue;
        }
        // Bytes are compared because operator== takes 1 and 1.0 as equal, which would lose a
        // change of kind.
        if (stored && Plist::encode(*stored, Plist::Format::Binary) == encoded) continue;
        values_->set(key, values.get(key).deepCopy(false));
        changed = true;
    }
    return !changed || writeLocked();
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
    if (loaded_ && values_->remove(key)) writeLocked();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    // With the file still out of reach, writeLocked is called for its log line and its false.
    return dirty_ || !loaded_ ? writeLocked() : true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return Value(values_).deepCopy(false);
}

// Unwritten changes are dropped too. The instance itself stays, so references from standard()
// remain valid, and values_ is null until the next loadLocked.
void UserDefaults::resetForTesting() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    readProblem_.clear();
    dirty_ = false;
    path_.clear();
    values_.reset();
}

}  // namespace sys
