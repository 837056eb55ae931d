#include "ui/UIView_ScreenShot.h"

#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/ImageView.h"

namespace {

// Draws the view in its own bounds coordinates (the context is already placed there): its
// background, its layer's picture, its image, then its visible subviews on top.
void drawView(sys::BitmapContext& context, const sys::View& view, double opacity) {
    if (view.isHidden() || view.alpha() <= 0) return;
    opacity *= view.alpha();
    const sys::Rect bounds = view.bounds();

    context.saveState();
    if (view.clipsToBounds()) context.clipToRoundedRect(bounds, view.layer().cornerRadius);
    if (const auto background = view.backgroundColor()) {
        context.fillRect(bounds, background->withAlpha(background->alpha * opacity));
    }
    if (const auto& contents = view.layer().contents) context.drawImage(*contents, bounds);
    if (const auto* imageView = dynamic_cast<const sys::ImageView*>(&view)) {
        if (const auto image = imageView->displayedImage()) context.drawImage(*image, bounds);
    }
    for (const auto& subview : view.subviews()) {
        const sys::Rect frame = subview->frame();
        const sys::Rect inner = subview->bounds();
        context.saveState();
        context.translateBy(frame.x() - inner.x(), frame.y() - inner.y());
        drawView(context, *subview, opacity);
        context.restoreState();
    }
    context.restoreState();
}

}  // namespace

sys::ImagePtr screenShotForBlur(const sys::View& view) {
    const sys::Rect bounds = view.bounds();
    sys::BitmapContext context(bounds.size, 1.0, sys::Color::clear());
    context.translateBy(-bounds.x(), -bounds.y());
    drawView(context, view, 1.0);
    return context.image();
}
