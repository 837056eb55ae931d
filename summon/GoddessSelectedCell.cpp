/*
 * Builds and fills one grid cell, which shows either a goddess with picture, name and tick, or a
 * waiting slot. registerNib makes the builder known by name, and setValueForCell then sets the
 * cell for its slot each time it is used. A tap on the tick goes to onClickSel, which removes a
 * tick itself but leaves setting one to the delegate, as that affects other cells too.
 */
#include "summon/GoddessSelectedCell.h"

#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "summon/GoddessSelectedModel.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

constexpr double kHeadSize = 64;
constexpr double kTickSize = 24;

}  // namespace

std::vector<sys::ViewPtr> GoddessSelectedCell::build(sys::Object* owner) {
    (void)owner;
    const sys::Size size = cellSize();
    auto cell = std::make_shared<GoddessSelectedCell>();
    cell->setFrame({0, 0, size.width, size.height});

    // Centred across the cell: the space left over by the 64-point picture is split evenly.
    auto head = std::make_shared<sys::ImageView>(
        sys::Rect{(size.width - kHeadSize) / 2, 8, kHeadSize, kHeadSize});
    head->setContentMode(sys::ContentMode::ScaleAspectFill);
    head->setBackgroundColor(sys::Color::white(0.94));
    // Half the side turns the square into a circle; clipping is needed as well, since an
    // aspect-filled picture can reach beyond the view.
    head->layer().cornerRadius = kHeadSize / 2;
    head->setClipsToBounds(true);
    cell->contentView()->addSubview(head);

    // Starts 6 points below the picture, at 8 + 64 + 6 = 78, and ends at 98.
    auto name = std::make_shared<sys::Label>(sys::Rect{0, 8 + kHeadSize + 6, size.width, 20});
    name->setFont(sys::Font::system(13));
    name->setTextAlignment(sys::TextAlignment::Center);
    cell->contentView()->addSubview(name);

    // Overlaps the picture's upper right and sticks out 4 points past its right edge. In a cell
    // 100 wide the picture spans 18 to 82 and the tick 62 to 86.
    auto tick = std::make_shared<sys::Button>(
        sys::Rect{head->frame().maxX() - kTickSize + 4, 4, kTickSize, kTickSize});
    // Weak because the cell owns the button and the button owns the action; a strong pointer would
    // keep the cell alive for good.
    const std::weak_ptr<GoddessSelectedCell> weakCell = cell;
    tick->addAction(sys::ControlEvent::TouchUpInside, [weakCell](sys::Control& sender) {
        if (const auto c = weakCell.lock()) c->onClickSel(sender);
    });
    cell->contentView()->addSubview(tick);

    cell->headerIV_ = head;
    cell->name_ = name;
    cell->selButton_ = tick;
    return {cell};
}

void GoddessSelectedCell::registerNib() {
    // The static's initialiser runs once per process, so repeated calls register the builder a
    // single time; the comma expression merely gives the static a value.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
}

void GoddessSelectedCell::setValueForCell(const std::shared_ptr<GoddessSelectedModel>& slot) {
    const auto head = headerIV();
    const auto label = name();
    const auto tick = selButton();
    if (!head || !label || !tick) return;
    if (slot) {
        // Remembered for onClickSel, which has no other way to know whose tick was tapped.
        model_ = slot;
        sys::setImageWithURL(head, imageUrlAdjustWithType(slot->avatarUrl(), 2));
        label->setText(slot->nickName());
        // Colour and tick visibility are set again here because the cell may have shown a waiting
        // slot before.
        label->setTextColor(sys::Color::black());
        const auto mark =
            sys::Image::named(slot->isSelected() ? "PairCheckMark" : "PairUnCheckMark");
        tick->setImage(mark);
        // The same mark is used while pressed, so the button does not show an outdated state under
        // the finger.
        tick->setImage(mark, sys::ControlState::Highlighted);
        tick->setHidden(false);
    } else {
        // A reused cell forgets its goddess, and her picture if it is still on its way.
        model_ = nullptr;
        // Cancelled before the placeholder is set; otherwise a picture arriving late would cover
        // the waiting slot with the previous goddess.
        sys::cancelCurrentImageLoad(*head);
        head->setImage(sys::Image::named("placeHolder_header"));
        label->setText(kWaitingText);
        label->setTextColor(sys::Color::rgb255(197, 197, 197));
        tick->setHidden(true);
    }
}

void GoddessSelectedCell::onClickSel(sys::Control& sender) {
    (void)sender;
    // A waiting slot has no model, so there is nothing to tick.
    if (!model_) return;
    if (model_->isSelected()) {
        // Removing a tick cannot break the rule of at most one, so the cell changes its model and
        // redraws itself without the delegate.
        model_->setIsSelected(false);
        setValueForCell(model_);
    } else if (const auto delegate = delegate_.lock()) {
        // Setting a tick must clear the others, which this cell cannot see. The delegate changes
        // the models and redraws; without a delegate the tap has no effect.
        delegate->goddessSelectedCellSelectModel(model_);
    }
}
