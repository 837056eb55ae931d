/*
 * Turns a tap into sound: the clip comes from the cache or the network, goes to the shared player,
 * and the player's statuses drive the loudspeaker and the playing flag. The loading indicator
 * covers the wait for the data. The callbacks hold the widget weakly, so neither a download nor
 * the player keeps a closed screen's widget alive.
 */
#include "summon/voice/ClipPlayerWidget.h"

#include "account/ReplyScope.h"
#include "summon/voice/QYDownloadRecord.h"
#include "summon/voice/QYRecordAudio.h"

ClipPlayerWidget::ClipPlayerWidget(std::shared_ptr<QYVoiceAnimationView> voiceView,
                                   std::shared_ptr<sys::ActivityIndicatorView> activityView)
    : voiceView_(std::move(voiceView)), activityView_(std::move(activityView)) {
    activityView_->setHidesWhenStopped(true);
}

void ClipPlayerWidget::playRecord() {
    if (filepath_.empty()) return;
    startActivityView();
    const std::weak_ptr<ClipPlayerWidget> weak = weakWidget();
    QYDownloadRecord::downloadRecord(
        filepath_, QYRecordAudio::cacheAudioPath(filepath_),
        ReplyScope<ClipPlayerWidget>(weak.lock())
            .whileOwned([weak](ClipPlayerWidget& self, bool success,
                               const std::optional<sys::Data>& data) {
                // Comes before the check, so that a failed download also ends the indicator.
                self.stopActivityView();
                if (!success || !data || data->empty()) return;
                // A tap on the clip now playing hands over the same bytes, which the player takes
                // as a stop: the block of the earlier tap hears PlayStopped. PlayPreparing is
                // ignored here, so the loudspeaker moves only once sound has started.
                QYRecordAudio::sharedInstance().play(data, [weak](RecordAudioStatus status) {
                    const auto widget = weak.lock();
                    if (!widget) return;
                    if (status == RecordAudioStatus::Playing) {
                        widget->startVoiceAnimating();
                        widget->setPlaying(true);
                    } else if (status == RecordAudioStatus::PlayStopped) {
                        widget->stopVoiceAnimating();
                        widget->setPlaying(false);
                    }
                });
            }));
}

void ClipPlayerWidget::startActivityView() {
    activityView_->setHidden(false);
    activityView_->startAnimating();
}

void ClipPlayerWidget::stopActivityView() {
    activityView_->stopAnimating();
    activityView_->setHidden(true);
}

void ClipPlayerWidget::startVoiceAnimating() {
    voiceView_->startVoiceAnimating();
}

void ClipPlayerWidget::stopVoiceAnimating() {
    voiceView_->stopVoiceAnimating();
}

void ClipPlayerWidget::setPlaying(bool playing) {
    // Set before the observer runs, so that isPlaying() already agrees with what it is told.
    isPlaying_ = playing;
    if (playingObserver_) playingObserver_(playing);
}
