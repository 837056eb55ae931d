#pragma once

#include <memory>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "summon/VoiceRecordDelegate.h"

// A microphone held to record: ripples while the finger is down, a recording into the
// recorder's default file (<Caches>/AudioRecordTmp.caf), and the outcome told to the delegate
// when the finger lifts (any length) or the touch is cancelled (the file deleted). Moving the
// finger away does not cancel.
class VoiceRecordControl : public sys::View {
public:
    static constexpr double kRippleSide = 35;

    explicit VoiceRecordControl(sys::Rect frame);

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
