/*
 * Adds a voice bubble to the common call-list row and forwards the row's playback, spinner and
 * animation calls to it. Reloading binds the bubble to a summons: clip, length, and an observer
 * that writes the playing state back into that item. The row keeps no playing state of its own.
 */
#include "summon/GodGrabRecordCell.h"

#include "summon/GodGrabModel.h"
#include "summon/voice/RecordPlayView.h"

namespace {
constexpr double kVoiceBoxWidth = 66;
constexpr double kVoiceBoxHeight = 31;
}  // namespace

GodGrabRecordCell::GodGrabRecordCell(std::string reuseIdentifier)
    : GodGrabCell(std::move(reuseIdentifier)) {
    initializeView();
}

void GodGrabRecordCell::initializeView() {
    box_ = sys::View::make<RecordPlayView>(
        sys::Rect{kRequestX, kRequestY, kVoiceBoxWidth, kVoiceBoxHeight});
    baseView()->addSubview(box_);
}

void GodGrabRecordCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    // The base class fills the common part first, so that part is updated even when the cast below
    // yields null and the bubble stays as it was.
    GodGrabCell::onReloadData(item);
    const auto summons = std::dynamic_pointer_cast<GodGrabModel>(item);
    if (!summons) return;
    box_->setFilepath(summons->voice());
    box_->setTime(summons->timespan());
    // The observer holds the item weakly: the bubble does not keep a dropped summons alive, and a
    // playing change that comes after its end is ignored.
    const std::weak_ptr<GodGrabModel> weakItem = summons;
    box_->setPlayingObserver([weakItem](bool playing) {
        if (const auto played = weakItem.lock()) played->setIsPlaying(playing);
    });
}

double GodGrabRecordCell::recordImageWidthWithRecordDuration(double seconds) {
    return RecordPlayView::recordImageWidthWithRecordDuration(seconds);
}

void GodGrabRecordCell::playRecord(sys::Control& sender) {
    (void)sender;
    box_->playRecord();
}

void GodGrabRecordCell::startActivityView() {
    box_->startActivityView();
}

void GodGrabRecordCell::stopActivityView() {
    box_->stopActivityView();
}

void GodGrabRecordCell::startVoiceAnimating() {
    box_->startVoiceAnimating();
}

void GodGrabRecordCell::stopVoiceAnimating() {
    box_->stopVoiceAnimating();
}

const std::shared_ptr<sys::Button>& GodGrabRecordCell::recordButton() const {
    return box_->recordButton();
}

const std::shared_ptr<QYVoiceAnimationView>& GodGrabRecordCell::voiceView() const {
    return box_->voiceView();
}

const std::shared_ptr<sys::Label>& GodGrabRecordCell::timeLabel() const {
    return box_->timeLabel();
}

const std::shared_ptr<sys::ActivityIndicatorView>& GodGrabRecordCell::activityView() const {
    return box_->activityView();
}
