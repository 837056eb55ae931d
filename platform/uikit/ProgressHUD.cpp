/*
 * Lays a box of spinner or custom view and labels over a view, and takes it away again at once or
 * on run loop timers. The content setters store a value and mark the layout stale; updateIndicator
 * decides which view is in the box, and layoutSubviews measures and stacks what is there. The box
 * joins the HUD at the first show, so a mode set earlier takes effect then. Two task ids hold the
 * pending hide steps, zero meaning none, and both show and the undelayed hide cancel them.
 */
#include "platform/uikit/ProgressHUD.h"

#include <algorithm>

#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"

namespace sys {

ProgressHUD::ProgressHUD(const ViewPtr& view)
    : View(view ? view->bounds() : Screen::main().bounds()),
      box_(std::make_shared<View>()),
      indicator_(std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge)),
      label_(std::make_shared<Label>()),
      detailsLabel_(std::make_shared<Label>()) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setBackgroundColor(Color::clear());
    setAlpha(0);
    box_->setBackgroundColor(Color::white(0, 0.8));
    box_->layer().cornerRadius = 10;
    label_->setFont(Font::boldSystem(16));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setFont(Font::boldSystem(12));
    detailsLabel_->setTextColor(Color::whiteColor());
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
}

ProgressHUD::~ProgressHUD() {
    // The tasks hold weak pointers and would find nothing, but cancelling keeps them from
    // lingering in the run loop.
    cancelPending();
}

// ---- Finding HUDs on a view

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const ViewPtr& view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    if (!view) return huds;
    // Looks at direct subviews alone, in their order, so the last HUD found is the topmost. One
    // that is fading out still counts until it is removed.
    for (const ViewPtr& sub : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) huds.push_back(std::move(hud));
    return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const ViewPtr& view) {
    auto huds = allHUDsForView(view);
    return huds.empty() ? nullptr : huds.back();
}

bool ProgressHUD::hideHUDForView(const ViewPtr& view, bool animated) {
    const auto hud = HUDForView(view);
    if (!hud) return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

std::size_t ProgressHUD::hideAllHUDsForView(const ViewPtr& view, bool animated) {
    // The list is made beforehand because an unanimated hide takes the HUD out of the subviews at
    // once, which would upset a loop over them.
    const auto huds = allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return huds.size();
}

ImagePtr ProgressHUD::bundleImage(std::string_view fileName) {
    return Image::named("ProgressHUD.bundle/" + std::string(fileName));
}

// ---- Showing and hiding

void ProgressHUD::show(bool animated) {
    (void)animated;
    // A hide still due from earlier would otherwise blank or remove the HUD just shown.
    cancelPending();
    if (box_->superview().get() != this) {
        addSubview(box_);
        box_->addSubview(label_);
        box_->addSubview(detailsLabel_);
    }
    // Needed here because updateIndicator does nothing while the box is outside the HUD, so a mode
    // set before the first show is applied now.
    updateIndicator();
    showing_ = true;
    setAlpha(1);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::hide(bool animated) {
    cancelPending();
    showing_ = false;
    setAlpha(0);
    if (!animated) return done();
    std::weak_ptr<View> weak = weak_from_this();
    hideFinish_ = RunLoop::main().postAfter(
        kAnimationDuration, unbound([weak] {
            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
                // self keeps the HUD alive through done(), which may make the superview drop the
                // last other reference.
                self->hideFinish_ = 0;
                self->done();
            }
        }));
}

void ProgressHUD::hide(bool animated, double delay) {
    // A new delay replaces the old one. With 0.7 and animation, the alpha falls to 0 at 0.7 and
    // the HUD is finished at 1.0.
    if (delayedHide_ != 0) RunLoop::main().cancel(delayedHide_);
    std::weak_ptr<View> weak = weak_from_this();
    delayedHide_ = RunLoop::main().postAfter(
        delay, unbound([weak, animated] {
            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
                // Cleared before hide, whose cancelPending would otherwise cancel the task now
                // running.
                self->delayedHide_ = 0;
                self->hide(animated);
            }
        }));
}

void ProgressHUD::done() {
    if (removeOnHide_) removeFromSuperview();
}

void ProgressHUD::cancelPending() {
    for (RunLoop::TaskId* task : {&delayedHide_, &hideFinish_}) {
        if (*task != 0) RunLoop::main().cancel(*task);
        *task = 0;
    }
}

// ---- Content

void ProgressHUD::setMode(ProgressHUDMode mode) {
    mode_ = mode;
    updateIndicator();
    setNeedsLayout();
}

const std::string& ProgressHUD::labelText() const {
    return label_->text();
}

void ProgressHUD::setLabelText(std::string text) {
    label_->setText(std::move(text));
    setNeedsLayout();
}

const std::string& ProgressHUD::detailsLabelText() const {
    return detailsLabel_->text();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    detailsLabel_->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setCustomView(ViewPtr view) {
    // The old view must come out before the pointer is replaced, as updateIndicator knows only the
    // new one. A view since moved to another parent is left there.
    if (customView_ && customView_->superview() == box_) customView_->removeFromSuperview();
    customView_ = std::move(view);
    updateIndicator();
    setNeedsLayout();
}

void ProgressHUD::setMargin(double margin) {
    margin_ = margin;
    setNeedsLayout();
}

void ProgressHUD::setXOffset(double offset) {
    xOffset_ = offset;
    setNeedsLayout();
}

void ProgressHUD::setYOffset(double offset) {
    yOffset_ = offset;
    setNeedsLayout();
}

// Compares what the mode wants with what the box holds and changes only the difference, so
// repeated calls do not restart the spinner. Index 0 puts the view behind the labels.
void ProgressHUD::updateIndicator() {
    if (box_->superview().get() != this) return;
    const bool spinner = mode_ == ProgressHUDMode::Indeterminate;
    if (spinner && indicator_->superview() != box_) {
        box_->insertSubview(indicator_, 0);
        indicator_->startAnimating();
    } else if (!spinner && indicator_->superview() == box_) {
        indicator_->stopAnimating();
        indicator_->removeFromSuperview();
    }
    const bool custom = mode_ == ProgressHUDMode::CustomView && customView_;
    if (custom && customView_->superview() != box_) {
        box_->insertSubview(customView_, 0);
    } else if (!custom && customView_ && customView_->superview() == box_) {
        customView_->removeFromSuperview();
    }
}

void ProgressHUD::layoutSubviews() {
    const Rect area = bounds();
    // Leaves a margin inside and outside the box on both sides: 320 wide with margin 20 gives text
    // at most 240 and a box of 280. The floor of 0 serves a HUD narrower than four margins.
    const double maxWidth = std::max(0.0, area.width() - 4 * margin_);
    std::vector<ViewPtr> stack;
    if (mode_ == ProgressHUDMode::Indeterminate) {
        indicator_->sizeToFit();
        stack.push_back(indicator_);
    } else if (mode_ == ProgressHUDMode::CustomView && customView_) {
        stack.push_back(customView_);
    }
    label_->setHidden(labelText().empty());
    if (!labelText().empty()) {
        const Size fitted = label_->sizeThatFits({});
        label_->setFrame({0, 0, std::min(fitted.width, maxWidth), fitted.height});
        stack.push_back(label_);
    }
    detailsLabel_->setHidden(detailsLabelText().empty());
    if (!detailsLabelText().empty()) {
        const Size fitted = detailsLabel_->sizeThatFits({maxWidth, 0});
        detailsLabel_->setFrame({0, 0, std::min(fitted.width, maxWidth), fitted.height});
        stack.push_back(detailsLabel_);
    }
    double width = 0, height = 0;
    for (const ViewPtr& v : stack) {
        width = std::max(width, v->frame().width());
        height += v->frame().height();
    }
    // Gaps go between items only: heights 20 and 15 give 20 + 4 + 15 = 39, and a box of 79 with
    // margins of 20.
    if (stack.size() > 1) height += kPadding * static_cast<double>(stack.size() - 1);
    const Size box{width + 2 * margin_, height + 2 * margin_};
    box_->setFrame({(area.width() - box.width) / 2 + xOffset_,
                    (area.height() - box.height) / 2 + yOffset_, box.width, box.height});
    // Second pass, once the box width is known: the same two items get y 20 and 44, each centred
    // across the box.
    double y = margin_;
    for (const ViewPtr& v : stack) {
        const Rect f = v->frame();
        v->setFrame({(box.width - f.width()) / 2, y, f.width(), f.height()});
        y += f.height() + kPadding;
    }
}

}  // namespace sys
