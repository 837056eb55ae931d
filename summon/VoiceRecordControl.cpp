/*
 * Turns a touch into a recording: touch down starts the ripples and a new clip, and lifting or
 * cancelling stops both and tells the delegate. The recorder is a shared instance, so the control
 * itself keeps no recording state between these calls.
 */
#include "summon/VoiceRecordControl.h"

#include <string>

#include "platform/foundation/File.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Random.h"
#include "summon/voice/FileUrl.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/WaterWave.h"

namespace {

constexpr std::string_view kClipPrefix = "AudioRecordTmp-";

}  // namespace

std::filesystem::path VoiceRecordControl::newClipFile() {
    return QYRecordAudio::filePath(std::string(kClipPrefix) + sys::Random::unguessableHex(8));
}

void VoiceRecordControl::removeClip(std::string_view fileUrl) {
    const auto path = pathOfFileUrl(fileUrl);
    // The folder must be Caches itself; a file in a folder below it is refused. The name and
    // extension checks that follow limit removal to the clips newClipFile names.
    if (!path || path->parent_path() != sys::Paths::caches()) return;
    const std::string name = path->filename().string();
    if (!name.starts_with(kClipPrefix) || path->extension() != ".caf") return;
    sys::removeFile(*path);
}

VoiceRecordControl::VoiceRecordControl(sys::Rect frame) : sys::View(frame) {
    record_ = std::make_shared<sys::ImageView>(sys::Image::named("msg_audio2.png"));
    record_->setCenter({frame.width() / 2, frame.height() / 2});
    addSubview(record_);
    buttonLayer_ = std::make_shared<sys::View>(bounds());
    // This view covers the whole control, so it must let touches through to the control beneath.
    buttonLayer_->setUserInteractionEnabled(false);
    addSubview(buttonLayer_);
}

void VoiceRecordControl::touchesBegan(const std::vector<sys::Touch>&) {
    waterWaveStart();
    QYRecordAudio::sharedInstance().startRecordWithFilePath(newClipFile(), nullptr);
}

void VoiceRecordControl::touchesEnded(const std::vector<sys::Touch>&) {
    waterWaveEnd();
    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
    // The length is read before stopRecord ends the recording.
    const double time = audio.getAudioTime();
    const std::string url = fileUrlForPath(audio.stopRecord());
    if (const auto listener = delegate()) listener->voiceRecordDidFinished(*this, url, time);
}

void VoiceRecordControl::touchesCancelled(const std::vector<sys::Touch>&) {
    waterWaveEnd();
    QYRecordAudio::sharedInstance().deleteRecord();
    if (const auto listener = delegate()) listener->voiceRecordDidCancel(*this);
}

void VoiceRecordControl::waterWaveStart() {
    // Centres the square: a control 100 wide puts it at (100 - 35) / 2 = 32.5. The :: in the call
    // below is needed because this method's own name hides the free function.
    const sys::Rect b = bounds();
    ::waterWaveStart(
        *buttonLayer_,
        {(b.width() - kRippleSide) / 2, (b.height() - kRippleSide) / 2, kRippleSide, kRippleSide},
        4);
}

void VoiceRecordControl::waterWaveEnd() {
    ::waterWaveEnd(*buttonLayer_);
}
