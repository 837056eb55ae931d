#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "summon/voice/RecordAudioStatus.h"

namespace sys {
class AudioRecorder;
}

// Keeps one voice recording of the signed-in user: names its file after the moment the
// recording starts and the user's id, records and plays through the shared recorder, refuses
// recordings shorter than a second and remembers the length of the last accepted one. Made
// with std::make_shared (blocks it hands to the recorder hold it weakly). A recording it started
// ends with it: one still running when the manager goes (or starting after it went) is stopped
// and its file deleted.
class RecordManager : public std::enable_shared_from_this<RecordManager> {
public:
    static constexpr const char* kTooShortMessage = "录音时间少于1秒,请重新录音";

    RecordManager() = default;
    RecordManager(const RecordManager&) = delete;
    RecordManager& operator=(const RecordManager&) = delete;
    ~RecordManager();

    // Start of the current recording: seconds since 1970, "%.0f"; none before any recording.
    const std::optional<std::string>& recordDate() const { return recordDate_; }
    // Whole seconds of the last accepted recording ("%.0f").
    const std::optional<std::string>& recordTime() const { return recordTime_; }
    bool isRecord() const { return isRecord_; }
    // A screen that shows a clip kept elsewhere (a scene's voice on the service) sets these.
    void setIsRecord(bool kept) { isRecord_ = kept; }
    void setRecordTime(std::optional<std::string> seconds) { recordTime_ = std::move(seconds); }
    const RecordAudioBlock& block() const { return block_; }
    // Hears the statuses of recordings started by startRecord().
    void setBlock(RecordAudioBlock block) { block_ = std::move(block); }

    // Sets recordDate to now and answers the record file's name for it.
    std::string createRecordFilePath();
    // The record file's name for the current recordDate; none before any recording.
    std::optional<std::string> getLocalRecordFilePath() const;

    // Records for the press now; a recording the microphone grants only after that press ended
    // (stopRecord, cancleRecord, cancelOwnRecording) is discarded.
    void startRecord();
    // Below one second: the toast, the recorder stopped, NO (the short file stays). Otherwise
    // recordTime set, the recorder stopped, isRecord YES, YES.
    bool stopRecord();
    // Stops the recording and deletes its file.
    void cancleRecord();
    // The recording this manager started is still running in the shared recorder.
    bool isRecording() const;
    // Stops the recording this manager started and deletes its file; a recording someone else
    // started goes on.
    void cancelOwnRecording();
    // A status of a recording or clip, for a subclass that wants one; nothing here.
    void RecordStatus(std::int64_t status) { (void)status; }

    // Plays <Caches>/<name>.caf when it holds at least one byte.
    void playRecordWithFileName(const std::string& name, RecordAudioBlock block);
    void playRecordWithData(const std::optional<sys::Data>& data, RecordAudioBlock block);
    void stopPlayRecord();
    // isRecord NO, and <Caches>/<name>.caf removed.
    void deleteRecordWithFilePath(const std::string& name);

private:
    std::optional<std::string> recordDate_;
    std::optional<std::string> recordTime_;
    bool isRecord_ = false;
    RecordAudioBlock block_;
    // The recorder of the recording this manager started.
    std::weak_ptr<sys::AudioRecorder> recorder_;
    // Counts the presses begun and ended: a start the microphone answers after its press
    // ended is discarded.
    std::uint64_t presses_ = 0;
};
