/*
 * Lays out a tools row, fills it from a ToolsModelItem and turns a tap into an inquiry. afterInit
 * creates the views once, and onReloadData then only changes their content, so one cell can serve
 * many items. onClickConfirmButton reads the current model item at the moment of the tap and
 * either tells the delegate at once or asks in an alert first. The cell sends nothing itself; the
 * inquiry is the delegate's work.
 */
#include "homes/ToolsCell.h"

#include "homes/ToolsCellDelegate.h"
#include "homes/ToolsModelItem.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

TN_REGISTER_TABLE_CELL(ToolsCell, TNTableViewCell);

namespace {

constexpr double kToolIconSize = 30;
constexpr double kAskWidth = 60;
constexpr double kAskHeight = 28;

}  // namespace

ToolsCell::ToolsCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : TNTableViewCell(style, std::move(reuseIdentifier)) {}

// The icon on the left, the title beside it, the ask button on the right, a thin line below.
void ToolsCell::afterInit() {
    TNTableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    setFrame({0, 0, kDefaultWidth, kRowHeight});
    const auto& content = contentView();
    // Centres the icon: (55 - 30) / 2 leaves 12.5 above and below.
    const double middle = (kRowHeight - kToolIconSize) / 2;

    iconIV_ =
        sys::Object::make<sys::ImageView>(sys::Rect{15, middle, kToolIconSize, kToolIconSize});
    content->addSubview(iconIV_);

    // The title starts 10 after the icon, which ends at 45, and stops 85 before the right edge.
    // The button starts 75 before that edge, so a gap of 10 remains.
    titleLabel_ = sys::Object::make<sys::Label>(
        sys::Rect{55, 0, kDefaultWidth - 55 - kAskWidth - 25, kRowHeight});
    titleLabel_->setFont(sys::Font::system(14));
    titleLabel_->setTextColor(sys::Color::rgb255(51, 51, 51));
    titleLabel_->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(titleLabel_);

    button_ = sys::Object::make<sys::Button>(sys::ButtonType::Custom);
    button_->setFrame(
        {kDefaultWidth - kAskWidth - 15, (kRowHeight - kAskHeight) / 2, kAskWidth, kAskHeight});
    // The left margin gives way while the title widens, so on a wider cell the button stays at the
    // right edge.
    button_->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    button_->setTitleColor(sys::Color::rgb255(255, 100, 165));
    button_->setTitleColor(sys::Color::rgb255(255, 100, 165), sys::ControlState::Highlighted);
    // The cell owns the button and the button its action, so the action holds the cell weakly to
    // avoid a cycle.
    const std::weak_ptr<ToolsCell> weakSelf = sys::sharedFrom(this);
    button_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickConfirmButton();
    });
    content->addSubview(button_);

    auto line =
        sys::Object::make<sys::View>(sys::Rect{15, kRowHeight - 0.5, kDefaultWidth - 15, 0.5});
    line->setBackgroundColor(sys::Color::white(0.9));
    line->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(line);
}

// The height is the same for any item and width, so both arguments are ignored.
std::optional<double> ToolsCell::cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
    return kRowHeight;
}

void ToolsCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto tool = std::dynamic_pointer_cast<ToolsModelItem>(item);
    if (!tool) return;
    // A row of type 0 has no icon name, and setting null removes the picture of the item shown
    // before.
    iconIV_->setImage(tool->icon().empty() ? nullptr : sys::Image::named(tool->icon()));
    titleLabel_->setText(tool->title());
    // Each branch clears what the other sets, in both states, so a reused cell never shows a tick
    // and a title together, pressed or not.
    for (const auto state : {sys::ControlState::Normal, sys::ControlState::Highlighted}) {
        if (tool->hasInfo()) {
            button_->setImage(sys::Image::named(kFilledInImage), state);
            button_->setTitle(std::nullopt, state);
        } else {
            button_->setImage(nullptr, state);
            button_->setTitle(tool->confirmContent(), state);
        }
    }
}

void ToolsCell::onClickConfirmButton() {
    const auto tool = std::dynamic_pointer_cast<ToolsModelItem>(modelItem());
    const std::weak_ptr<ToolsCell> weakSelf = sys::sharedFrom(this);
    // Shared by the direct ask and the alert's button. The alert may outlast the cell, so the cell
    // is held weakly and the ask is dropped once it is gone.
    const auto inquire = [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (const auto listener = self->toolsDelegate()) listener->launchInquiry(*self);
    };
    // Without a tools item there is nothing to warn about, so the ask goes straight to the
    // delegate.
    if (!tool || !tool->hasInfo()) {
        inquire();
        return;
    }
    // For a filled-in size the message reads "他已经填写了尺寸，再问问他？". The cancel button has no handler,
    // so the inquiry starts only from the other one.
    auto alert = sys::View::make<sys::AlertView>(
        "", tool->filledInText() + "，再问问他？", sys::AlertButton{"取消", nullptr},
        std::vector<sys::AlertButton>{{ToolsModelItem::kConfirmContent, inquire}});
    alert->show();
}
