#pragma once

#include <string>

class VoiceRecordControl;

// Hears how a hold on the record control ended.
class VoiceRecordDelegate {
public:
    virtual ~VoiceRecordDelegate() = default;
    // The file URL of the recording and its length in seconds.
    virtual void voiceRecordDidFinished(VoiceRecordControl& control, const std::string& filePath,
                                        double time) = 0;
    virtual void voiceRecordDidCancel(VoiceRecordControl& control) = 0;
};
