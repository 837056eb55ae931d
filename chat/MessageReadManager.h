#pragma once

#include <functional>
#include <memory>

class MessageModel;

// Which voice message plays, one for the whole app. On the first play of a clip it marks the
// message played in its extension and stores that on this phone.
class MessageReadManager {
public:
    // Told the clip that played before (if any) and the one playing now (none after a stop).
    using UpdateViewCompletion = std::function<void(const std::shared_ptr<MessageModel>& previous,
                                                    const std::shared_ptr<MessageModel>& current)>;

    static const std::shared_ptr<MessageReadManager>& defaultManager();

    // A tap on a voice row: true when the clip is to start playing (the one before is marked
    // stopped), false when it was playing and is now stopped (the audio device stops too) or
    // when the model is no voice message (then nothing changes and `completion` is not called).
    bool prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                  const UpdateViewCompletion& completion);
    // The end of playback: the model that was playing, or none; it is then marked stopped.
    std::shared_ptr<MessageModel> stopMessageAudioModel();

    const std::shared_ptr<MessageModel>& audioMessageModel() const { return audioMessageModel_; }

    void resetForTesting() { audioMessageModel_.reset(); }

private:
    std::shared_ptr<MessageModel> audioMessageModel_;
};
