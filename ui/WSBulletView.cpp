/*
 * A repeating timer calls the sending step, which takes the text at position_, gets a label at a
 * free place beyond the right edge and animates it out past the left. Labels in flight are
 * subviews, and the search for a free place reads them there. The height of the label sent last is
 * kept so that the next one can avoid it.
 */
#include "ui/WSBulletView.h"

#include "account/SessionSteps.h"
#include "platform/foundation/Random.h"
#include "platform/uikit/Animation.h"
#include "ui/UIView_Timer.h"
#include "ui/WSBulletLabel.h"

WSBulletView::WSBulletView(sys::Rect frame, std::vector<std::string> dataArray)
    : sys::View(frame), dataArray_(std::move(dataArray)) {}

WSBulletView::~WSBulletView() {
    stopAnimation();
}

void WSBulletView::startAnimation() {
    if (timer_ && timer_->isValid()) return;
    timer_ = scheduleRepeatingTimer(*this, kInterval, &WSBulletView::labelAnimation);
}

void WSBulletView::stopAnimation() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void WSBulletView::addNewString(const sys::Value& value) {
    if (value.isString() && !value.asString().empty()) dataArray_.push_back(value.asString());
}

void WSBulletView::labelAnimation() {
    if (dataArray_.empty()) return;
    // Wrapping here, not after the increment, lets a text appended once the last was sent go out
    // before the first repeats.
    if (position_ >= dataArray_.size()) position_ = 0;
    const auto label = bulletLabelWithText(dataArray_[position_]);
    // Every entry place is taken: this text goes with the next tick.
    if (!label) return;
    ++position_;
    addSubview(label);
    frontCenterY_ = label->center().y;

    const double duration = static_cast<double>(sys::Random::uniform32() % 5 + 5);
    // Half a width left of zero puts the label's right edge at 0, just out of view.
    const sys::Point end{-label->bounds().width() / 2, label->center().y};
    const std::weak_ptr<sys::View> weakLabel = label;
    sys::Animation::animate(
        duration, [&label, end] { label->setCenter(end); }, inSession([weakLabel](bool) {
            if (const auto flown = weakLabel.lock()) flown->removeFromSuperview();
        }));
}

std::shared_ptr<WSBulletLabel> WSBulletView::bulletLabelWithText(const std::string& text) {
    auto label = std::make_shared<WSBulletLabel>();
    label->setText(text);
    // Every try draws a new random height; the limit ends the search when the whole edge is
    // covered.
    for (int attempt = 0; attempt < kMaxPlacementTries; ++attempt) {
        label->sizeToFitSuperFrame(frame(), frontCenterY_);
        if (!entryIsCovered(*label)) return label;
    }
    return nullptr;
}

bool WSBulletView::entryIsCovered(const WSBulletLabel& label) const {
    const sys::Point corner = label.frame().origin;
    for (const auto& subview : subviews()) {
        if (!dynamic_cast<const WSBulletLabel*>(subview.get())) continue;
        // The model frame of a flying label already lies at the flight's end, so its place on
        // screen is compared.
        if (sys::Animation::presentationFrame(*subview).contains(corner)) return true;
    }
    return false;
}
