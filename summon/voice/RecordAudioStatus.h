#pragma once

#include <cstdint>
#include <functional>

// What the shared recorder and player tell the observer of a recording or a clip.
enum class RecordAudioStatus : std::int64_t {
    RecordStarted = 0,  // the recorder was created and told to record
    RecordStopped = 2,
    PlayPreparing = 3,  // the player was created; it starts half a second later
    Playing = 4,
    PlayStopped = 5,  // refused, stopped, ended or failed
};

using RecordAudioBlock = std::function<void(RecordAudioStatus)>;
