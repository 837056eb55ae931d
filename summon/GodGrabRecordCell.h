#pragma once

#include <memory>

#include "summon/GodGrabCell.h"

namespace sys {
class ActivityIndicatorView;
class Button;
class Control;
}  // namespace sys
class QYVoiceAnimationView;
class RecordPlayView;

// A call-list row of a summons by voice: the voice request as a bubble below the nickname,
// as wide as the clip is long; a tap downloads (or takes from the cache) and plays it, and the
// row's item knows while it plays.
class GodGrabRecordCell : public GodGrabCell {
public:
    explicit GodGrabRecordCell(std::string reuseIdentifier = {});

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // 66 points up to 2 s, 130 from 30 s on, growing evenly in between.
    static double recordImageWidthWithRecordDuration(double seconds);
    // The bubble's tap.
    void playRecord(sys::Control& sender);
    void startActivityView();
    void stopActivityView();
    void startVoiceAnimating();
    void stopVoiceAnimating();

    const std::shared_ptr<sys::Button>& recordButton() const;
    const std::shared_ptr<QYVoiceAnimationView>& voiceView() const;
    const std::shared_ptr<sys::Label>& timeLabel() const;
    const std::shared_ptr<sys::ActivityIndicatorView>& activityView() const;

private:
    void initializeView();

    // The bubble with its loudspeaker, length and spinner.
    std::shared_ptr<RecordPlayView> box_;
};
