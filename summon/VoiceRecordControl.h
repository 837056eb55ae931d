#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "summon/VoiceRecordDelegate.h"

// A microphone held to record: ripples while the finger is down, a recording into a file of
// its own, and the outcome told to the delegate when the finger lifts (any length) or the touch
// is cancelled (the file deleted). Moving the finger away does not cancel.
class VoiceRecordControl : public sys::View {
public:
    static constexpr double kRippleSide = 35;

    explicit VoiceRecordControl(sys::Rect frame);

    // Each hold records into a new file under Caches ("AudioRecordTmp-<16 hex digits>.caf"),
    // so a clip handed on, perhaps still on its way to the service, is never overwritten by
    // the next one and its holder can tell the two apart.
    static std::filesystem::path newClipFile();
    // Removes the clip a file URL names when it is one of those files; any other URL or file
    // is left alone.
    static void removeClip(std::string_view fileUrl);

    std::shared_ptr<VoiceRecordDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoiceRecordDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::ImageView>& record() const { return record_; }
    const std::shared_ptr<sys::View>& buttonLayer() const { return buttonLayer_; }

    void touchesBegan(const std::vector<sys::Touch>& touches) override;
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    void touchesCancelled(const std::vector<sys::Touch>& touches) override;

    void waterWaveStart();
    void waterWaveEnd();

private:
    std::shared_ptr<sys::ImageView> record_;
    std::shared_ptr<sys::View> buttonLayer_;
    std::weak_ptr<VoiceRecordDelegate> delegate_;
};
