#include "chat/MessageReadManager.h"

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "platform/foundation/TestReset.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/media/AudioDeviceService.h"

namespace {

constexpr auto kVoiceType = static_cast<std::int64_t>(sys::IMBodyType::Voice);

// Marks the clip played, in the row and (once) in the message's stored extension.
void markPlayed(MessageModel& model) {
    if (model.isPlayed) return;
    model.isPlayed = true;
    if (!model.message) return;
    const sys::Value ext = model.message->ext();
    const auto dictionary = ext.asDictionary();
    if (!dictionary) return;
    if ((*dictionary)[MessageExt::kIsPlayed].asBool()) return;
    sys::Dictionary copy = *dictionary;
    copy.set(MessageExt::kIsPlayed, true);
    model.message->setExt(sys::Value(std::move(copy)));
    sys::IMClient::shared().updateMessageExtToDB(*model.message);
}

}  // namespace

const std::shared_ptr<MessageReadManager>& MessageReadManager::defaultManager() {
    static const auto manager = std::make_shared<MessageReadManager>();
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { manager->resetForTesting(); }), true);
    return manager;
}

bool MessageReadManager::prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                                  const UpdateViewCompletion& completion) {
    if (!model || model->type != kVoiceType) return false;
    const auto previous = audioMessageModel_;
    audioMessageModel_ = model;
    bool start = false;
    if (!model->isPlaying) {
        model->isPlaying = true;
        if (previous && previous != model) previous->isPlaying = false;
        markPlayed(*model);
        start = true;
    } else {
        model->isPlaying = false;
        audioMessageModel_.reset();
        sys::AudioDeviceService::shared().stopPlaying();
    }
    if (completion) completion(previous, start ? model : nullptr);
    return start;
}

std::shared_ptr<MessageModel> MessageReadManager::stopMessageAudioModel() {
    if (!audioMessageModel_ || audioMessageModel_->type != kVoiceType) return nullptr;
    auto playing = audioMessageModel_->isPlaying ? audioMessageModel_ : nullptr;
    audioMessageModel_->isPlaying = false;
    audioMessageModel_.reset();
    return playing;
}
