#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace sys {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate, Text, CustomView };

// A progress HUD laid over a view: a rounded box, centred (then moved by the offsets),
// holding a spinner, a custom view or nothing (by mode) above a label and a details label.
// Showing sets the alpha to 1 at once. Hiding sets it to 0 at once; an animated hide finishes
// kAnimationDuration later on the clock, and only then is the HUD removed from its view
// (when removeFromSuperViewOnHide is set).
class ProgressHUD : public View {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kPadding = 4;

    // Sized to the view's bounds (not yet added to it).
    explicit ProgressHUD(const ViewPtr& view);
    ~ProgressHUD() override;

    // A new HUD added to the view and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, bool animated);
    // Hides (and removes) the view's topmost HUD; false when it has none.
    static bool hideHUDForView(const ViewPtr& view, bool animated);
    // Hides (and removes) every HUD of the view; answers how many.
    static std::size_t hideAllHUDsForView(const ViewPtr& view, bool animated);
    // The view's topmost HUD, if any.
    static std::shared_ptr<ProgressHUD> HUDForView(const ViewPtr& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const ViewPtr& view);
    // The images of the HUD's own resource bundle ("error.png", "success.png"); none when
    // missing.
    static ImagePtr bundleImage(std::string_view fileName);

    void show(bool animated);
    void hide(bool animated);
    // Hides once `delay` seconds have passed on the clock.
    void hide(bool animated, double delay);
    bool isShowing() const { return showing_; }

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const;
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const;
    void setDetailsLabelText(std::string text);
    ViewPtr customView() const { return customView_; }
    void setCustomView(ViewPtr view);
    // Space between the box's edge and its content.
    double margin() const { return margin_; }
    void setMargin(double margin);
    // The box's offset from the centre of the HUD.
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim) { dimBackground_ = dim; }
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

    // The box in the HUD's coordinates.
    Rect boxFrame() const { return box_->frame(); }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
    const std::shared_ptr<ActivityIndicatorView>& indicator() const { return indicator_; }

    void layoutSubviews() override;

private:
    void updateIndicator();
    void done();
    void cancelPending();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    ViewPtr customView_;
    double margin_ = 20;
    double xOffset_ = 0;
    double yOffset_ = 0;
    bool dimBackground_ = false;
    bool removeOnHide_ = false;
    bool showing_ = false;

    ViewPtr box_;
    std::shared_ptr<ActivityIndicatorView> indicator_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
    RunLoop::TaskId delayedHide_ = 0;
    RunLoop::TaskId hideFinish_ = 0;
};

}  // namespace sys
