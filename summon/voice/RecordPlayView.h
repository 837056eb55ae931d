#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "summon/voice/ClipPlayerWidget.h"
#include "summon/voice/QYBlackVoiceAnimationView.h"

// A speech bubble that plays a voice clip by URL, with the clip's length in seconds. The
// bubble grows with the length when isAdjustWidth is on.
class RecordPlayView : public sys::View, public ClipPlayerWidget {
public:
    explicit RecordPlayView(sys::Rect frame);

    const std::string& time() const { return time_; }
    // The length in whole seconds as text; refreshes the label, the width and the bubble.
    void setTime(std::string time);
    bool isAdjustWidth() const { return isAdjustWidth_; }
    void setIsAdjustWidth(bool adjust) { isAdjustWidth_ = adjust; }

    // 66 points up to 2 s, 130 from 30 s on, growing evenly in between.
    static double recordImageWidthWithRecordDuration(double seconds);

    const std::shared_ptr<sys::Button>& recordButton() const { return recordButton_; }
    const std::shared_ptr<sys::Label>& timeLabel() const { return timeLabel_; }

protected:
    std::weak_ptr<ClipPlayerWidget> weakWidget() override;

private:
    void refreshViewWithTime(const std::string& time);

    std::string time_;
    bool isAdjustWidth_ = true;
    std::shared_ptr<sys::Button> recordButton_;
    std::shared_ptr<sys::Label> timeLabel_;
};
