#pragma once

#include <functional>
#include <mutex>

#include "platform/foundation/BoundStep.h"

namespace sys {

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };

// Where the output goes unless the category's own route is overridden.
enum class AudioSessionPortOverride { None, Speaker };

// Where sound comes out right now.
enum class AudioOutputRoute { None, Speaker, Earpiece };

enum class RecordPermission { Undetermined, Denied, Granted };

// The app's audio session: what it uses audio for (its category), whether it is active, where
// playback is routed, and the microphone permission.
//
// Routing follows the phone: play-and-record sends sound to the earpiece unless the speaker
// override is on; every category change drops the override; recording alone has no output.
//
// The microphone permission starts undetermined (or as the setting "microphone_permission",
// "granted" or "denied", says). The first request asks the user once per installation: the
// answer is kept (in the user defaults) and later requests, in this run or a later one, answer
// with it. Answers arrive on the main run loop, never inside the request.
class AudioSession {
public:
    static AudioSession& sharedInstance();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    bool setCategory(AudioSessionCategory category);
    AudioSessionCategory category() const;
    bool canRecord() const;

    // `notifyOthersOnDeactivation` lets other apps resume their sound when this one lets go.
    bool setActive(bool active, bool notifyOthersOnDeactivation = false);
    bool isActive() const;
    // Whether the last deactivation told other apps.
    bool lastDeactivationNotifiedOthers() const;

    bool overrideOutputAudioPort(AudioSessionPortOverride port);
    AudioSessionPortOverride outputPortOverride() const;
    AudioOutputRoute currentOutputRoute() const;

    void requestRecordPermission(BoundStep<void(bool granted)> response);
    RecordPermission recordPermission() const;
    // How often the user has been asked (at most once per installation).
    int recordPermissionPrompts() const;

    // Tests: the stored permission, and how the user answers the one prompt (granted unless
    // told otherwise).
    void setRecordPermissionForTesting(RecordPermission permission);
    void setPromptAnswerForTesting(bool grant);
    void resetForTesting();

private:
    AudioSession();
    void resetLocked();
    RecordPermission permissionLocked() const;

    mutable std::mutex mutex_;
    AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
    bool active_ = false;
    bool notifiedOthers_ = false;
    AudioSessionPortOverride override_ = AudioSessionPortOverride::None;
    mutable RecordPermission permission_ = RecordPermission::Undetermined;
    // Whether the answer kept from an earlier run has been looked for.
    mutable bool answerRead_ = false;
    bool promptAnswer_ = true;
    int prompts_ = 0;
};

}  // namespace sys
