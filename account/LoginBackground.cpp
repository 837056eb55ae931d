/*
 * Lays a picture and a translucent white view behind whatever the root view already holds, both
 * resizing with it.
 */
#include "account/LoginBackground.h"

#include "platform/uikit/ImageView.h"

void addLoginBackground(sys::View& root, double veilAlpha) {
    const unsigned fill = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;
    auto ground = std::make_shared<sys::ImageView>(root.bounds());
    ground->setImage(sys::Image::named("bg_login"));
    ground->setContentMode(sys::ContentMode::ScaleAspectFill);
    ground->setClipsToBounds(true);
    ground->setAutoresizingMask(fill);
    auto veil = std::make_shared<sys::View>(root.bounds());
    veil->setBackgroundColor(sys::Color::whiteColor());
    veil->setAlpha(veilAlpha);
    veil->setAutoresizingMask(fill);
    // Both go in at index 0, so the one inserted last ends up lowest: the order becomes ground,
    // veil, then the earlier subviews. Swapping the two lines would hide the veil behind the
    // picture.
    root.insertSubview(veil, 0);
    root.insertSubview(ground, 0);
}
