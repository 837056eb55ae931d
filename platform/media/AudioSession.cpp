/*
 * Keeps the app's audio state behind one mutex and works out the output route from category and
 * override when asked. The microphone permission comes from the configuration, else from the
 * answer kept in the user defaults, else from the prompt that requestRecordPermission() simulates,
 * which stores the answer and posts the reply to the main run loop. Methods ending in Locked
 * expect the caller to hold the mutex; the constructor calls one without it, as nobody else can
 * see the object yet.
 */
#include "platform/media/AudioSession.h"

#include <optional>
#include <string_view>

#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/UserDefaults.h"

namespace sys {
namespace {

// Where the user's answer to the one prompt is kept, as the phone keeps it for the installation.
constexpr const char* kStoredAnswerKey = "sys.microphone_permission";

// Unknown text gives nullopt, so each caller picks its fallback: undetermined for the setting, the
// present value for the stored answer.
std::optional<RecordPermission> permissionNamed(std::string_view name) {
    if (name == "granted") return RecordPermission::Granted;
    if (name == "denied") return RecordPermission::Denied;
    return std::nullopt;
}

}  // namespace

// The object and its reset hook are made in one static initializer, so the hook is registered once
// however many threads call this.
AudioSession& AudioSession::sharedInstance() {
    static AudioSession* session = [] {
        static AudioSession shared;
        TestReset::add([] { AudioSession::sharedInstance().resetForTesting(); });
        return &shared;
    }();
    return *session;
}

AudioSession::AudioSession() {
    resetLocked();
}

void AudioSession::resetLocked() {
    category_ = AudioSessionCategory::SoloAmbient;
    active_ = false;
    notifiedOthers_ = false;
    override_ = AudioSessionPortOverride::None;
    promptAnswer_ = true;
    prompts_ = 0;
    permission_ = permissionNamed(Config::shared().get("microphone_permission"))
                      .value_or(RecordPermission::Undetermined);
    // A setting that names an answer counts as already read, so the user defaults cannot replace
    // it. Otherwise permissionLocked() still has to look there.
    answerRead_ = permission_ != RecordPermission::Undetermined;
}

// The answer given in an earlier run, read when first needed (the sandbox is settled by then).
RecordPermission AudioSession::permissionLocked() const {
    if (!answerRead_) {
        // Set before the lookup, so that a run without a stored answer does not search again on
        // every call.
        answerRead_ = true;
        if (const auto stored = UserDefaults::standard().stringForKey(kStoredAnswerKey)) {
            permission_ = permissionNamed(*stored).value_or(permission_);
        }
    }
    return permission_;
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    std::lock_guard lock(mutex_);
    category_ = category;
    override_ = AudioSessionPortOverride::None;
    return true;
}

AudioSessionCategory AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::canRecord() const {
    // category() takes the mutex, so this must not be called with it held.
    const AudioSessionCategory current = category();
    return current == AudioSessionCategory::Record ||
           current == AudioSessionCategory::PlayAndRecord;
}

bool AudioSession::setActive(bool active, bool notifyOthersOnDeactivation) {
    std::lock_guard lock(mutex_);
    // Only the step from active to inactive counts: a second setActive(false) keeps what the first
    // one recorded.
    if (!active && active_) notifiedOthers_ = notifyOthersOnDeactivation;
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::lastDeactivationNotifiedOthers() const {
    std::lock_guard lock(mutex_);
    return notifiedOthers_;
}

bool AudioSession::overrideOutputAudioPort(AudioSessionPortOverride port) {
    std::lock_guard lock(mutex_);
    override_ = port;
    return true;
}

AudioSessionPortOverride AudioSession::outputPortOverride() const {
    std::lock_guard lock(mutex_);
    return override_;
}

AudioOutputRoute AudioSession::currentOutputRoute() const {
    std::lock_guard lock(mutex_);
    // The order matters: recording has no output even with the speaker override on, and the
    // override beats the earpiece.
    if (category_ == AudioSessionCategory::Record) return AudioOutputRoute::None;
    if (override_ == AudioSessionPortOverride::Speaker) return AudioOutputRoute::Speaker;
    return category_ == AudioSessionCategory::PlayAndRecord ? AudioOutputRoute::Earpiece
                                                            : AudioOutputRoute::Speaker;
}

void AudioSession::requestRecordPermission(BoundStep<void(bool granted)> response) {
    bool granted = false;
    bool asked = false;
    {
        std::lock_guard lock(mutex_);
        if (permissionLocked() == RecordPermission::Undetermined) {
            ++prompts_;
            permission_ = promptAnswer_ ? RecordPermission::Granted : RecordPermission::Denied;
            asked = true;
            Log::write(promptAnswer_ ? "audio session: microphone permission granted"
                                     : "audio session: microphone permission denied");
        }
        granted = permission_ == RecordPermission::Granted;
    }
    // Storing and posting use the local copies, so neither runs with the mutex held.
    if (asked) UserDefaults::standard().setString(granted ? "granted" : "denied", kStoredAnswerKey);
    if (response)
        RunLoop::main().post(
            unbound([response = std::move(response), granted] { response(granted); }));
}

RecordPermission AudioSession::recordPermission() const {
    std::lock_guard lock(mutex_);
    return permissionLocked();
}

int AudioSession::recordPermissionPrompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

void AudioSession::setRecordPermissionForTesting(RecordPermission permission) {
    std::lock_guard lock(mutex_);
    permission_ = permission;
    // Without this the next permissionLocked() could overwrite the value with a stored answer.
    answerRead_ = true;
}

void AudioSession::setPromptAnswerForTesting(bool grant) {
    std::lock_guard lock(mutex_);
    promptAnswer_ = grant;
}

// Clears the object but not the user defaults, which makes it act like a restart of the app.
void AudioSession::resetForTesting() {
    std::lock_guard lock(mutex_);
    resetLocked();
}

}  // namespace sys
