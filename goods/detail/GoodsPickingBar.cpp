/*
 * Lays a white bar along the bottom of a screen and keeps its look in step with the number of
 * picked goods. install builds the views, hands back the three that change later, and takes the
 * bar's height off the grid. The views live in the root's hierarchy, and the struct adds shared
 * ownership of the two buttons and the count. install does not call refresh, so a caller has to do
 * so once to get the state that matches its current picks, zero included.
 */
#include "goods/detail/GoodsPickingBar.h"

#include "goods/catalogue/GoodsPalette.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

GoodsPickingBar GoodsPickingBar::install(const sys::ViewPtr& root, sys::CollectionView& grid,
                                         const std::string& confirmTitle, sys::Control::Action look,
                                         sys::Control::Action confirm) {
    const sys::Rect bounds = root->bounds();
    // On a 320 x 568 root the bar is {0, 508, 320, 60}. The flexible top margin keeps it at the
    // bottom edge when the root grows or shrinks.
    auto bar = std::make_shared<sys::View>(
        sys::Rect{0, bounds.height() - kHeight, bounds.width(), kHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    bar->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    const double buttonY = (kHeight - 40) / 2;

    GoodsPickingBar made;
    made.confirmButton = sys::Button::withType(sys::ButtonType::Custom);
    made.confirmButton->setFrame({130, buttonY, 180, 40});
    made.confirmButton->setTitle(confirmTitle);
    made.confirmButton->setTitle(confirmTitle, sys::ControlState::Highlighted);
    made.confirmButton->addAction(sys::ControlEvent::TouchUpInside, std::move(confirm));
    bar->addSubview(made.confirmButton);

    made.lookButton = sys::Button::withType(sys::ButtonType::Custom);
    made.lookButton->setFrame({10, buttonY, 110, 40});
    made.lookButton->setBackgroundColor(goods_palette::kLookBlue);
    made.lookButton->addAction(sys::ControlEvent::TouchUpInside, std::move(look));
    bar->addSubview(made.lookButton);
    // Caption, bag and count are placed in the bar's coordinates, around the button's centre at
    // (65, 30): the caption is centred at x 45 and the bag at x 75.
    const sys::Point centre = made.lookButton->center();
    auto caption = std::make_shared<sys::Label>();
    caption->setText("查看");
    caption->setTextColor(sys::Color::whiteColor());
    caption->sizeToFit();
    caption->setCenter({centre.x - 20, centre.y});
    // The caption is a sibling lying over the look button, not its child, so if it took touches it
    // would swallow taps meant for the button.
    caption->setUserInteractionEnabled(false);
    bar->addSubview(caption);
    auto bag = std::make_shared<sys::ImageView>(sys::Image::named("item_goods_collection"));
    bag->setBackgroundColor(sys::Color::clear());
    bag->setCenter({centre.x + 10, centre.y});
    bar->addSubview(bag);

    // Added after the bag so that the number is drawn on top of it; its frame spans x 71 to 86.
    made.numLabel = std::make_shared<sys::Label>(sys::Rect{71, 20, 15, 12});
    made.numLabel->setBackgroundColor(sys::Color::clear());
    made.numLabel->setTextColor(goods_palette::kLookBlue);
    made.numLabel->setTextAlignment(sys::TextAlignment::Center);
    made.numLabel->setFont(sys::Font::boldSystem(12));
    bar->addSubview(made.numLabel);

    // The height is taken from the frame the grid has now, 568 becoming 508 for example, so the
    // grid needs its full frame before install, and a second call would shorten it again.
    sys::Rect shorter = grid.frame();
    shorter.size.height -= kHeight;
    grid.setFrame(shorter);
    return made;
}

void GoodsPickingBar::refresh(std::size_t picks) const {
    // A default-made bar holds no views. install sets all three pointers together, so testing one
    // of them is enough.
    if (!confirmButton) return;
    const bool any = picks > 0;
    confirmButton->setBackgroundColor(any ? goods_palette::kPink : goods_palette::kDisabledGrey);
    confirmButton->setEnabled(any);
    lookButton->setBackgroundColor(any ? goods_palette::kLookBlue : goods_palette::kDisabledGrey);
    lookButton->setEnabled(any);
    numLabel->setText(any ? std::to_string(picks) : std::string());
}
